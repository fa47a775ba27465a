// STAND-IN, not Apple's header: the CoreLocation types that Sandlark's Objective-C++ uses, declared from
// Apple's public documentation (see Foundation/Foundation.h beside this folder).
#pragma once

#import <Foundation/Foundation.h>

typedef double CLLocationDegrees;

typedef struct CLLocationCoordinate2D {
    CLLocationDegrees latitude;
    CLLocationDegrees longitude;
} CLLocationCoordinate2D;

@interface CLPlacemark : NSObject <NSCopying>
@end
