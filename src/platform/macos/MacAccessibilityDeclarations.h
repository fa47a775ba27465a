/*
 * Supplies the types, constants and functions through which the conversion and accessibility code
 * reaches the system, from either of two sources chosen at compile time. The functions follow the
 * CoreFoundation naming rule: a result of Create or Copy belongs to the caller, who must release
 * it, while a result of Get is borrowed. Types, constant values and signatures in the second
 * branch have to agree with the system's, since the same calling code is compiled against both.
 */
#pragma once

// The CoreFoundation and Accessibility C interface, exactly the part that Sandlark calls. On macOS these
// come from the system's own headers. Elsewhere this file declares them, written from Apple's public
// documentation, so that the code over them compiles and can be tested against a fake runtime.

#if defined(__APPLE__)

#include <ApplicationServices/ApplicationServices.h>

#else

#include <cstdint>
#include <sys/types.h>

extern "C" {

// Each reference type converts to this one implicitly; going back takes a cast, which is only
// right after a check of the type ID.
typedef const void* CFTypeRef;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef long CFIndex;
typedef unsigned char Boolean;
// Must stay 16 bits wide: the string conversion reinterprets QChar buffers as this type and
// asserts equal sizes.
typedef uint16_t UniChar;
typedef double CGFloat;

// Pointers to structs that are never defined here. Each has its own tag, so the compiler rejects a
// string passed where an array is expected.
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFArray* CFArrayRef;
typedef const struct __CFNumber* CFNumberRef;
typedef const struct __CFBoolean* CFBooleanRef;
typedef const struct __CFDictionary* CFDictionaryRef;
// Left incomplete because callers only pass the addresses of the two constants below.
typedef struct CFDictionaryKeyCallBacks CFDictionaryKeyCallBacks;
typedef struct CFDictionaryValueCallBacks CFDictionaryValueCallBacks;

// A start and a count, not a start and an end: {0, 5} covers the units 0 to 4.
typedef struct {
    CFIndex location;
    CFIndex length;
} CFRange;

typedef CFIndex CFNumberType;
// Tells the number functions that the untyped pointer refers to a double.
enum { kCFNumberDoubleType = 13 };

// Passed to AXValue functions as raw memory, so field order and width are part of the contract.
struct CGPoint {
    CGFloat x;
    CGFloat y;
};
typedef struct CGPoint CGPoint;

struct CGSize {
    CGFloat width;
    CGFloat height;
};
typedef struct CGSize CGSize;

// Returns its argument, so a retain can be written inside the expression that takes the new
// reference over.
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);
CFHashCode CFHash(CFTypeRef cf);

// Type IDs come from function calls, not constants, so they are compared with if and cannot be
// switch cases.
CFTypeID CFStringGetTypeID(void);
CFIndex CFStringGetLength(CFStringRef theString);
// Writes exactly the units in the range and adds no terminator; the buffer must have room for
// them.
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);

CFTypeID CFNumberGetTypeID(void);
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr);

CFTypeID CFBooleanGetTypeID(void);
Boolean CFBooleanGetValue(CFBooleanRef boolean);
extern const CFBooleanRef kCFBooleanTrue;

CFTypeID CFArrayGetTypeID(void);
CFIndex CFArrayGetCount(CFArrayRef theArray);
// The array keeps its reference. Retain the item if it has to outlive the array.
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

typedef const struct __AXUIElement* AXUIElementRef;
typedef const struct __AXValue* AXValueRef;

typedef int32_t AXError;
// Success is zero and the failures are negative, so a code must be compared with a name and not
// tested as a boolean.
enum {
    kAXErrorSuccess = 0,
    kAXErrorCannotComplete = -25204,
    kAXErrorAPIDisabled = -25211,
    kAXErrorNoValue = -25212,
};

typedef uint32_t AXValueType;
enum {
    kAXValueTypeCGPoint = 1,
    kAXValueTypeCGSize = 2,
};

Boolean AXIsProcessTrusted(void);
Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options);
extern CFStringRef kAXTrustedCheckOptionPrompt;

CFTypeID AXUIElementGetTypeID(void);
AXUIElementRef AXUIElementCreateApplication(pid_t pid);
AXUIElementRef AXUIElementCreateSystemWide(void);
AXError AXUIElementSetMessagingTimeout(AXUIElementRef element, float timeoutInSeconds);
// The result arrives through the last argument and belongs to the caller. Callers set it to null
// first, so that after a failure there is nothing to release.
AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute, CFTypeRef* value);
AXError AXUIElementSetAttributeValue(AXUIElementRef element, CFStringRef attribute, CFTypeRef value);
AXError AXUIElementPerformAction(AXUIElementRef element, CFStringRef action);

CFTypeID AXValueGetTypeID(void);
AXValueRef AXValueCreate(AXValueType theType, const void* valuePtr);
// Returns false if the value holds a type other than the one named.
Boolean AXValueGetValue(AXValueRef value, AXValueType theType, void* valuePtr);

} // extern "C"

#endif
