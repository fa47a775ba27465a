#include "platform/macos/CFValueConversion.h"

namespace sandlark::CFValueConversion {

namespace {

std::optional<AccessibilityValue> numberValue(CFNumberRef number)
{
    double value = 0;
    // The call fails when the conversion loses precision, so an integer such as 2^53 + 1 gives
    // none, not a rounded number.
    if (!CFNumberGetValue(number, kCFNumberDoubleType, &value))
        return std::nullopt;
    return value;
}

// All or nothing: one item of another type discards the list, and the handles already made release
// their references. An empty array gives an empty list, which is a value and not none.
std::optional<AccessibilityValue> elementList(CFArrayRef array)
{
    QList<AccessibilityElement> elements;
    const CFIndex count = CFArrayGetCount(array);
    elements.reserve(count);
    for (CFIndex index = 0; index < count; ++index) {
        const CFTypeRef item = CFArrayGetValueAtIndex(array, index);
        if (!item || CFGetTypeID(item) != AXUIElementGetTypeID())
            return std::nullopt;
        // The array keeps its own reference; the handle needs one of its own.
        elements.append(adoptElement(static_cast<AXUIElementRef>(CFRetain(item))));
    }
    return elements;
}

// AXValueGetValue fails when the stored type is not the one asked for, so each try doubles as a
// type test. Rectangles and ranges match neither and give none.
std::optional<AccessibilityValue> geometryValue(AXValueRef value)
{
    CGPoint point{};
    if (AXValueGetValue(value, kAXValueTypeCGPoint, &point))
        return Point{point.x, point.y};
    CGSize size{};
    if (AXValueGetValue(value, kAXValueTypeCGSize, &size))
        return Size{size.width, size.height};
    return std::nullopt;
}

// Takes over the reference without retaining it, so the argument must be one the caller owns.
template <typename Reference> CFOwned<CFTypeRef> asType(Reference reference)
{
    return CFOwned<CFTypeRef>(reference);
}

} // namespace

QString toQString(CFStringRef string)
{
    // The length counts UTF-16 code units, as QString does: one emoji outside the basic plane
    // counts as 2 in both.
    const CFIndex length = CFStringGetLength(string);
    QString text(length, Qt::Uninitialized);
    static_assert(sizeof(QChar) == sizeof(UniChar));
    CFStringGetCharacters(string, CFRange{0, length}, reinterpret_cast<UniChar*>(text.data()));
    return text;
}

CFOwned<CFStringRef> createString(const QString& text)
{
    // The size is passed explicitly, so a null character inside the text does not cut it short.
    return CFOwned<CFStringRef>(
        CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.utf16()), text.size()));
}

AccessibilityElement adoptElement(AXUIElementRef element)
{
    if (!element)
        return {};
    const quint64 hash = CFHash(element);
    // Equal hashes do not make equal elements: CFEqual decides.
    return AccessibilityElement(std::shared_ptr<const void>(element, [](const void* object) { CFRelease(object); }),
                                hash, [](const void* first, const void* second) { return CFEqual(first, second) != 0; });
}

std::optional<AccessibilityValue> toAccessibilityValue(CFTypeRef value)
{
    if (!value)
        return std::nullopt;
    const CFTypeID type = CFGetTypeID(value);
    if (type == CFStringGetTypeID())
        return toQString(static_cast<CFStringRef>(value));
    if (type == CFNumberGetTypeID())
        return numberValue(static_cast<CFNumberRef>(value));
    // A boolean becomes a double, so createValue() would write it back as a number, not as a
    // boolean.
    if (type == CFBooleanGetTypeID())
        return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1.0 : 0.0;
    // The value is borrowed and adoptElement() takes a reference over, so one is added first.
    if (type == AXUIElementGetTypeID())
        return adoptElement(static_cast<AXUIElementRef>(CFRetain(value)));
    if (type == CFArrayGetTypeID())
        return elementList(static_cast<CFArrayRef>(value));
    if (type == AXValueGetTypeID())
        return geometryValue(static_cast<AXValueRef>(value));
    return std::nullopt;
}

CFOwned<CFTypeRef> createValue(const AccessibilityValue& value)
{
    // release() moves the single reference from the string owner to the general one, with no extra
    // retain.
    if (const auto* text = std::get_if<QString>(&value))
        return asType(createString(*text).release());
    if (const auto* number = std::get_if<double>(&value))
        return asType(CFNumberCreate(nullptr, kCFNumberDoubleType, number));
    // CFRetain must not be given null. The retain leaves the handle's own reference untouched.
    if (const auto* element = std::get_if<AccessibilityElement>(&value))
        return element->isNull() ? CFOwned<CFTypeRef>() : asType(CFRetain(element->object()));
    if (const auto* point = std::get_if<Point>(&value)) {
        // AXValueCreate reads raw memory laid out as the named type, so the fields are copied into
        // that struct first.
        const CGPoint position{point->x, point->y};
        return asType(AXValueCreate(kAXValueTypeCGPoint, &position));
    }
    if (const auto* size = std::get_if<Size>(&value)) {
        const CGSize extent{size->width, size->height};
        return asType(AXValueCreate(kAXValueTypeCGSize, &extent));
    }
    // What remains is a list, which has no writable form here.
    return {};
}

} // namespace sandlark::CFValueConversion
