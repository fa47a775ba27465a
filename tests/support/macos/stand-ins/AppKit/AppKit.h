// STAND-IN, not Apple's header: the AppKit workspace classes that Sandlark's Objective-C++ uses, declared
// from Apple's public documentation (see Foundation/Foundation.h beside this folder).
#pragma once

#import <Foundation/Foundation.h>

#pragma clang assume_nonnull begin

// NS_OPTIONS makes this name a plain NSUInteger and the constants an unnamed enum over the same
// type, so flags combine in C++ without a cast: (1 << 0) | (1 << 1) gives 3, which
// activateWithOptions: takes as it is.
typedef NS_OPTIONS(NSUInteger, NSApplicationActivationOptions) {
    NSApplicationActivateAllWindows = 1 << 0,
    NSApplicationActivateIgnoringOtherApps = 1 << 1,
};

// Inside the assume_nonnull region only what is marked nullable may be nil: the lookup by process
// identifier can give nil, the lookup by bundle identifier gives an array.
@interface NSRunningApplication : NSObject
+ (nullable instancetype)runningApplicationWithProcessIdentifier:(pid_t)pid;
+ (NSArray<NSRunningApplication*>*)runningApplicationsWithBundleIdentifier:(NSString*)bundleIdentifier;
@property(readonly, getter=isTerminated) BOOL terminated;
@property(readonly, nullable, copy) NSString* bundleIdentifier;
// Check for nil before comparing: compare: sent to nil returns 0, which is NSOrderedSame, so a
// sort would take an undated application as equal to each other one.
@property(readonly, nullable, copy) NSDate* launchDate;
@property(readonly) pid_t processIdentifier;
- (BOOL)activateWithOptions:(NSApplicationActivationOptions)options;
- (BOOL)terminate;
@end

@interface NSWorkspaceOpenConfiguration : NSObject <NSCopying>
+ (instancetype)configuration;
// Writable, unlike the properties of NSRunningApplication: set it before the configuration goes to
// openApplicationAtURL.
@property BOOL activates;
@end

@interface NSWorkspace : NSObject
@property(class, readonly, strong) NSWorkspace* sharedWorkspace;
- (BOOL)openURL:(NSURL*)url;
- (nullable NSURL*)URLForApplicationWithBundleIdentifier:(NSString*)bundleIdentifier;
- (void)openApplicationAtURL:(NSURL*)applicationURL
               configuration:(NSWorkspaceOpenConfiguration*)configuration
           completionHandler:(void (^_Nullable)(NSRunningApplication* _Nullable app,
                                                NSError* _Nullable error))completionHandler;
@end

#pragma clang assume_nonnull end
