// STAND-IN, not Apple's header: the MapKit search classes that Sandlark's Objective-C++ uses, declared from
// Apple's public documentation (see Foundation/Foundation.h beside this folder).
#pragma once

#import <CoreLocation/CoreLocation.h>
#import <Foundation/Foundation.h>

#pragma clang assume_nonnull begin

// An adopter has to supply at least a readable coordinate; MKPlacemark below takes on that duty
// through its superclass list.
@protocol MKAnnotation <NSObject>
@property(nonatomic, readonly) CLLocationCoordinate2D coordinate;
@end

@interface MKPlacemark : CLPlacemark <MKAnnotation>
@end

@interface MKMapItem : NSObject
@property(nonatomic, readonly) MKPlacemark* placemark;
@property(nonatomic, copy, nullable) NSString* name;
@end

typedef NS_OPTIONS(NSUInteger, MKLocalSearchCompleterResultType) {
    // Each value is a bit of its own, so resultTypes can combine them with |: addresses and points
    // of interest together are 1 | 2 = 3.
    MKLocalSearchCompleterResultTypeAddress = 1 << 0,
    MKLocalSearchCompleterResultTypePointOfInterest = 1 << 1,
    MKLocalSearchCompleterResultTypeQuery = 1 << 2,
};

@interface MKLocalSearchCompletion : NSObject
@property(nonatomic, readonly, strong) NSString* title;
@property(nonatomic, readonly, strong) NSString* subtitle;
@end

@class MKLocalSearchCompleter;

// Both methods are optional, so a delegate may implement just one of them; a sender has to ask
// respondsToSelector: before calling either.
@protocol MKLocalSearchCompleterDelegate <NSObject>
@optional
- (void)completerDidUpdateResults:(MKLocalSearchCompleter*)completer;
- (void)completer:(MKLocalSearchCompleter*)completer didFailWithError:(NSError*)error;
@end

@interface MKLocalSearchCompleter : NSObject
@property(nonatomic, copy) NSString* queryFragment;
@property(nonatomic, assign) MKLocalSearchCompleterResultType resultTypes;
// Weak, so the completer does not keep its delegate alive: something else must own the delegate,
// and the property reads nil once that object is gone.
@property(nonatomic, weak, nullable) id<MKLocalSearchCompleterDelegate> delegate;
@property(nonatomic, readonly, strong) NSArray<MKLocalSearchCompletion*>* results;
- (void)cancel;
@end

@interface MKLocalSearchRequest : NSObject <NSCopying>
- (instancetype)init;
- (instancetype)initWithCompletion:(MKLocalSearchCompletion*)completion;
// Marked nullable because the assume_nonnull region would otherwise declare the pointer nonnull.
@property(nonatomic, copy, nullable) NSString* naturalLanguageQuery;
@end

@interface MKLocalSearchResponse : NSObject
@property(nonatomic, readonly) NSArray<MKMapItem*>* mapItems;
@end

typedef void (^MKLocalSearchCompletionHandler)(MKLocalSearchResponse* _Nullable response, NSError* _Nullable error);

// Both arguments of the completion handler are nullable, so a handler has to test the response
// before it reads mapItems.
@interface MKLocalSearch : NSObject
- (instancetype)initWithRequest:(MKLocalSearchRequest*)request;
- (void)startWithCompletionHandler:(MKLocalSearchCompletionHandler)completionHandler;
@end

#pragma clang assume_nonnull end
