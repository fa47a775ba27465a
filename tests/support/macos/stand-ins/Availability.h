// STAND-IN, not Apple's header: the version macros that Qt's headers read when they take their macOS branch
// (see Foundation/Foundation.h beside this file). Versions as the deployment target of the Apple build.
#pragma once

#define __MAC_10_6 1060
#define __MAC_15_0 150000
#define __MAC_NA 9999
#define __IPHONE_NA 99999
#define __TVOS_NA 99999
#define __WATCHOS_NA 99999
#define __MAC_OS_X_VERSION_MIN_REQUIRED __MAC_15_0
#define __MAC_OS_X_VERSION_MAX_ALLOWED __MAC_15_0
