#pragma once

#include "platform/AccessibilityApi.h"
#include "platform/macos/CFOwned.h"

#include <QString>

#include <optional>

namespace sandlark::CFValueConversion {

// Conversions between CoreFoundation values and Sandlark's. Text goes through UTF-16 code units in both
// directions, so characters outside the Basic Multilingual Plane survive.

QString toQString(CFStringRef string);
CFOwned<CFStringRef> createString(const QString& text);

// An element handle that takes over one reference of `element` (a Copy or Create result).
AccessibilityElement adoptElement(AXUIElementRef element);

// The attribute value a CoreFoundation object stands for, by its type: text, number, boolean (as 0 or 1),
// element, list of elements, point or size. None for any other type, and for a list that holds anything but
// elements. Borrows `value`: what the result keeps, it retains.
std::optional<AccessibilityValue> toAccessibilityValue(CFTypeRef value);

// A new CoreFoundation object for a value that can be written: text, number, element, point or size.
// Null for a list, or when the system cannot create it.
CFOwned<CFTypeRef> createValue(const AccessibilityValue& value);

} // namespace sandlark::CFValueConversion
