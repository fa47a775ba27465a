// STAND-IN, not Apple's header: the few Foundation types and methods that Sandlark's Objective-C++ uses,
// declared from Apple's public documentation so that scripts/check-mac-build can compile those files off a
// Mac. Enumerations follow Apple's C++ expansion: NS_ENUM is an enumeration with a fixed underlying type,
// NS_OPTIONS an integer type plus constants. Anything not declared here fails the check: add it from the
// documentation when the code starts to use it.
#pragma once

#include <stdint.h>
#include <sys/types.h>

#pragma clang assume_nonnull begin

// On Apple silicon BOOL is the C++ bool.
typedef bool BOOL;
#define YES __objc_yes
#define NO __objc_no
#define nil nullptr

typedef long NSInteger;
typedef unsigned long NSUInteger;

#define NS_ENUM(_type, _name) enum _name : _type _name; enum _name : _type
#define NS_OPTIONS(_type, _name) _type _name; enum : _type
#define NS_UNAVAILABLE_UNDER_ARC __attribute__((unavailable("not available in automatic reference counting mode")))

typedef NS_ENUM(NSInteger, NSComparisonResult) {
    NSOrderedAscending = -1L,
    NSOrderedSame,
    NSOrderedDescending,
};

typedef NSComparisonResult (^NSComparator)(id obj1, id obj2);

@class NSString;

@protocol NSObject
- (BOOL)isEqual:(nullable id)object;
- (instancetype)retain NS_UNAVAILABLE_UNDER_ARC;
- (oneway void)release NS_UNAVAILABLE_UNDER_ARC;
- (instancetype)autorelease NS_UNAVAILABLE_UNDER_ARC;
@end

__attribute__((objc_root_class))
@interface NSObject <NSObject>
+ (instancetype)alloc;
+ (instancetype)new;
- (instancetype)init;
@end

@protocol NSCopying
- (id)copyWithZone:(nullable void*)zone;
@end

typedef struct {
    unsigned long state;
    id __unsafe_unretained _Nullable* _Nullable itemsPtr;
    unsigned long* _Nullable mutationsPtr;
    unsigned long extra[5];
} NSFastEnumerationState;

@protocol NSFastEnumeration
- (NSUInteger)countByEnumeratingWithState:(NSFastEnumerationState*)state
                                  objects:(id __unsafe_unretained _Nullable[_Nonnull])buffer
                                    count:(NSUInteger)len;
@end

@interface NSString : NSObject <NSCopying>
@property(readonly) NSUInteger length;
@end

@interface NSArray<__covariant ObjectType> : NSObject <NSCopying, NSFastEnumeration>
+ (instancetype)arrayWithObjects:(const ObjectType _Nonnull[_Nonnull])objects count:(NSUInteger)cnt;
@property(readonly) NSUInteger count;
@property(nullable, nonatomic, readonly) ObjectType firstObject;
- (ObjectType)objectAtIndexedSubscript:(NSUInteger)idx;
- (NSArray<ObjectType>*)sortedArrayUsingComparator:(NSComparator)cmptr;
@end

@interface NSDate : NSObject <NSCopying>
@property(class, readonly, copy) NSDate* distantPast;
- (NSComparisonResult)compare:(NSDate*)other;
@end

@interface NSURL : NSObject <NSCopying>
+ (NSURL*)fileURLWithPath:(NSString*)path;
@property(nullable, readonly, copy) NSString* path;
@end

@interface NSError : NSObject <NSCopying>
@property(readonly, copy) NSString* localizedDescription;
@end

#pragma clang assume_nonnull end
