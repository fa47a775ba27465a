/*
 * Implements the CoreFoundation and Accessibility C functions over counted objects in memory and a
 * scripted desktop. The extern "C" functions at the end have no context argument, so they reach
 * the one living FakeMacRuntime through currentRuntime. It owns the objects they hand out, checks
 * each reference it is given and notes misuse as a fault instead of crashing. Attribute and action
 * calls turn names and values into Qt types, apply any scripted failure and then ask m_desktop.
 * Methods that hold m_mutex call others that lock it again, so it has to be recursive.
 */
#include "support/macos/FakeMacRuntime.h"

#include "platform/macos/CFValueConversion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// The fake defines the two callback tables it hands out; the declarations leave their layout open.
struct CFDictionaryKeyCallBacks {
    int unused;
};
struct CFDictionaryValueCallBacks {
    int unused;
};

namespace sandlark::testing {

// One struct serves for all the kinds of object, and kind tells which fields count. A CF reference
// is simply a pointer to it, which is why object() can cast any reference back.
struct FakeMacRuntime::Object {
    enum class Kind { string, number, boolean, array, dictionary, element, geometry };

    Kind kind = Kind::string;
    int references = 1;
    // Constants live outside any runtime: retain and release leave their count alone, and object()
    // accepts them whatever the count.
    bool constant = false;
    std::u16string text;
    // Numbers: a double, or an integer for the integer types.
    double number = 0;
    qint64 integer = 0;
    // Tells which of the two fields above holds the value; the other stays 0.
    CFNumberType numberType = kCFNumberDoubleType;
    bool boolean = false;
    // Arrays: the items; dictionaries: keys then values. Each holds one reference.
    std::vector<CFTypeRef> items;
    // Elements: the desktop's identifier of the element.
    quint64 identifier = 0;
    // Chooses between point and size in the same way.
    AXValueType valueType = kAXValueTypeIllegal;
    CGPoint point{};
    CGSize size{};
};

namespace {

// Set by the constructor and cleared by the destructor, so runtimes can follow one another, as in
// one test after another, but not overlap.
std::atomic<FakeMacRuntime*> currentRuntime{nullptr};

using Object = FakeMacRuntime::Object;
using Kind = Object::Kind;

Object constantObject(Kind kind, bool boolean, std::u16string text)
{
    Object constant;
    constant.kind = kind;
    constant.constant = true;
    constant.boolean = boolean;
    constant.text = std::move(text);
    return constant;
}

Object trueObject = constantObject(Kind::boolean, true, {});
Object promptOptionObject = constantObject(Kind::string, false, u"AXTrustedCheckOptionPrompt");

// The numbers need only differ from each other and from 0, which CFGetTypeID returns for a
// reference that object() refuses.
CFTypeID typeIdentifier(Kind kind)
{
    switch (kind) {
    case Kind::string:
        return 7;
    case Kind::number:
        return 22;
    case Kind::boolean:
        return 21;
    case Kind::array:
        return 19;
    case Kind::dictionary:
        return 18;
    case Kind::element:
        return 101;
    case Kind::geometry:
        return 102;
    }
    return 0;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::string:
        return QStringLiteral("string");
    case Kind::number:
        return QStringLiteral("number");
    case Kind::boolean:
        return QStringLiteral("boolean");
    case Kind::array:
        return QStringLiteral("array");
    case Kind::dictionary:
        return QStringLiteral("dictionary");
    case Kind::element:
        return QStringLiteral("element");
    case Kind::geometry:
        return QStringLiteral("value");
    }
    return {};
}

std::unique_ptr<Object> newObject(Kind kind)
{
    auto created = std::make_unique<Object>();
    created->kind = kind;
    return created;
}

std::unique_ptr<Object> elementObject(quint64 identifier)
{
    auto element = newObject(Kind::element);
    element->identifier = identifier;
    return element;
}

FakeMacRuntime& runtime()
{
    return FakeMacRuntime::current();
}

} // namespace

FakeMacRuntime::FakeMacRuntime()
{
    FakeMacRuntime* expected = nullptr;
    // The exchange succeeds only if no runtime is registered. A second one would split the objects
    // between two owners, so the process stops instead.
    if (!currentRuntime.compare_exchange_strong(expected, this)) {
        std::fputs("FakeMacRuntime: only one runtime may exist at a time\n", stderr);
        std::abort();
    }
}

FakeMacRuntime::~FakeMacRuntime()
{
    currentRuntime.store(nullptr);
}

FakeMacRuntime& FakeMacRuntime::current()
{
    FakeMacRuntime* current = currentRuntime.load();
    if (!current) {
        std::fputs("FakeMacRuntime: a CoreFoundation or Accessibility call without a runtime\n", stderr);
        std::abort();
    }
    return *current;
}

// Each call makes a new object, so two handles to one element are different pointers. They compare
// equal through the identifier they carry.
AccessibilityElement FakeMacRuntime::elementHandle(quint64 identifier)
{
    return CFValueConversion::adoptElement(static_cast<AXUIElementRef>(create(elementObject(identifier))));
}

// Objects stay in the list after their last release, so the count goes by references and not by
// the length of the list. The constants were not made by create() and do not appear here.
int FakeMacRuntime::liveObjects() const
{
    const std::lock_guard lock(m_mutex);
    int count = 0;
    for (const auto& created : m_objects)
        count += created->references > 0 ? 1 : 0;
    return count;
}

QStringList FakeMacRuntime::liveObjectKinds() const
{
    const std::lock_guard lock(m_mutex);
    QStringList kinds;
    for (const auto& created : m_objects)
        if (created->references > 0)
            kinds.append(kindName(created->kind));
    return kinds;
}

QStringList FakeMacRuntime::faults() const
{
    const std::lock_guard lock(m_mutex);
    return m_faults;
}

// Takes the lock itself, so it can be called from the C functions, which hold none, as well as
// from methods that already do.
void FakeMacRuntime::fault(const QString& what)
{
    const std::lock_guard lock(m_mutex);
    m_faults.append(what);
}

void FakeMacRuntime::failNext(quint64 elementHash, const QString& name, AXError error, int times,
                              bool actionStillHappens)
{
    const std::lock_guard lock(m_mutex);
    m_injected.insert({elementHash, name}, Injected{error, times, actionStillHappens});
}

// Expects the caller to hold the lock. With times set to 2, the first two matching calls get the
// error and the third goes through to the desktop, as the used-up entry is then ignored.
std::optional<FakeMacRuntime::Injected> FakeMacRuntime::takeInjected(quint64 hash, const QString& name)
{
    const auto found = m_injected.find({hash, name});
    if (found == m_injected.end() || found->remaining <= 0)
        return std::nullopt;
    --found->remaining;
    return *found;
}

// The gate through which references from outside pass. Null and an object whose count has reached
// 0 are both recorded under the name of the calling function, and the caller gets null to back out
// with. The lock is taken after the null check, since fault() locks for itself.
FakeMacRuntime::Object* FakeMacRuntime::object(CFTypeRef reference, const char* call)
{
    if (!reference) {
        fault(QStringLiteral("%1: null object").arg(QLatin1String(call)));
        return nullptr;
    }
    auto* found = static_cast<Object*>(const_cast<void*>(reference));
    const std::lock_guard lock(m_mutex);
    if (!found->constant && found->references <= 0) {
        m_faults.append(
            QStringLiteral("%1: %2 used after its last release").arg(QLatin1String(call), kindName(found->kind)));
        return nullptr;
    }
    return found;
}

// A new object starts with one reference, which belongs to the caller. The list holds pointers, so
// an object's address stays the same as the list grows, and a released object remains readable for
// object() to recognise.
CFTypeRef FakeMacRuntime::create(std::unique_ptr<Object> created)
{
    const std::lock_guard lock(m_mutex);
    m_objects.push_back(std::move(created));
    return m_objects.back().get();
}

CFTypeRef FakeMacRuntime::retain(CFTypeRef reference)
{
    const std::lock_guard lock(m_mutex);
    if (Object* found = object(reference, "CFRetain"); found && !found->constant)
        ++found->references;
    // The reference is returned even after a fault, so the caller's code runs on and the test
    // finds the fault in the list.
    return reference;
}

// At the last release the container gives up its one reference to each item. Releasing an array of
// three fresh elements thus ends four objects. One release too many stops in object(), so the
// items are not released twice.
void FakeMacRuntime::release(CFTypeRef reference)
{
    const std::lock_guard lock(m_mutex);
    Object* found = object(reference, "CFRelease");
    if (!found || found->constant || --found->references > 0)
        return;
    for (const CFTypeRef item : found->items)
        release(item);
}

// Sets hash on success only, so callers must look at the result before they use it. A null, a
// released object and an object of another kind all become invalidElement, each with a fault
// noted.
AXError FakeMacRuntime::check(AXUIElementRef element, quint64& hash, const char* call)
{
    const Object* found = object(element, call);
    if (!found)
        return invalidElement;
    if (found->kind != Kind::element) {
        fault(QStringLiteral("%1: a %2 where an element belongs").arg(QLatin1String(call), kindName(found->kind)));
        return invalidElement;
    }
    hash = found->identifier;
    return kAXErrorSuccess;
}

AccessibilityElement FakeMacRuntime::lookupHandle(quint64 identifier)
{
    return elementHandle(identifier);
}

// Gives 0 for a null handle or one that is no element. It reads the object directly, without the
// check for released objects that object() makes.
quint64 FakeMacRuntime::identifierOf(const AccessibilityElement& element) const
{
    const auto* found = static_cast<const Object*>(element.object());
    return found && found->kind == Kind::element ? found->identifier : 0;
}

// Elements 3 and 5 both hash to 1, so code that takes equal hashes for the same element shows its
// mistake in a test.
CFHashCode FakeMacRuntime::hashOf(const Object& found)
{
    // Few hash values for many elements, as a hash allows: only CFEqual tells elements apart.
    return found.kind == Kind::element ? CFHashCode(found.identifier % 2) : reinterpret_cast<CFHashCode>(&found);
}

bool FakeMacRuntime::equal(const Object& first, const Object& second)
{
    if (&first == &second)
        return true;
    if (first.kind != second.kind)
        return false;
    switch (first.kind) {
    case Kind::element:
        return first.identifier == second.identifier;
    case Kind::string:
        return first.text == second.text;
    // Numbers, booleans, containers and geometry are equal only to themselves, which the pointer
    // comparison above has settled.
    default:
        return false;
    }
}

// The result carries one reference for the caller, as the Copy functions of CoreFoundation
// promise.
CFTypeRef FakeMacRuntime::cfValue(const AccessibilityValue& value, const QString& attribute)
{
    if (const auto* text = std::get_if<QString>(&value)) {
        auto string = newObject(Kind::string);
        string->text = text->toStdU16String();
        return create(std::move(string));
    }
    if (const auto* number = std::get_if<double>(&value)) {
        // The desktop keeps truth values as numbers, so the attribute's name decides: 1.0 becomes
        // a boolean for a name in m_booleanAttributes and a number for any other.
        if (m_booleanAttributes.contains(attribute)) {
            auto boolean = newObject(Kind::boolean);
            boolean->boolean = *number != 0;
            return create(std::move(boolean));
        }
        auto numberObject = newObject(Kind::number);
        // Whole numbers come as the system gives counts and indices: of an integer type.
        if (std::trunc(*number) == *number && std::abs(*number) < 0x1p53) {
            // So 3.0 is handed out as the integer 3, while 2.5 stays a double. Below 2 to the
            // power 53 a double holds each whole number exactly, so the cast changes nothing.
            numberObject->numberType = kCFNumberSInt64Type;
            numberObject->integer = static_cast<qint64>(*number);
        } else {
            numberObject->number = *number;
        }
        return create(std::move(numberObject));
    }
    // A null element has no object to hand out; copyAttribute reports the null pointer as "no
    // value".
    if (const auto* element = std::get_if<AccessibilityElement>(&value))
        return element->isNull() ? nullptr : create(elementObject(identifierOf(*element)));
    if (const auto* list = std::get_if<QList<AccessibilityElement>>(&value)) {
        auto array = newObject(Kind::array);
        // Each item's first reference passes to the array, so there is no retain here, and
        // release() gives it up together with the array.
        for (const AccessibilityElement& element : *list)
            array->items.push_back(create(elementObject(identifierOf(element))));
        return create(std::move(array));
    }
    auto geometry = newObject(Kind::geometry);
    if (const auto* point = std::get_if<Point>(&value)) {
        geometry->valueType = kAXValueTypeCGPoint;
        geometry->point = CGPoint{point->x, point->y};
    } else if (const auto* size = std::get_if<Size>(&value)) {
        geometry->valueType = kAXValueTypeCGSize;
        geometry->size = CGSize{size->width, size->height};
    }
    return create(std::move(geometry));
}

// The reverse of cfValue for what can be written: numbers and booleans both become doubles, with
// true as 1.0. An empty result means that a fault has been recorded.
std::optional<AccessibilityValue> FakeMacRuntime::fromCF(CFTypeRef value)
{
    const Object* found = object(value, "AXUIElementSetAttributeValue");
    if (!found)
        return std::nullopt;
    switch (found->kind) {
    case Kind::string:
        return QString::fromStdU16String(found->text);
    case Kind::number:
        return found->numberType == kCFNumberDoubleType ? found->number : static_cast<double>(found->integer);
    case Kind::boolean:
        return found->boolean ? 1.0 : 0.0;
    case Kind::element:
        return elementHandle(found->identifier);
    case Kind::geometry:
        if (found->valueType == kAXValueTypeCGPoint)
            return Point{found->point.x, found->point.y};
        // AXValueCreate and cfValue make points and sizes, so what is not a point is read as a
        // size.
        return Size{found->size.width, found->size.height};
    case Kind::array:
    case Kind::dictionary:
        break;
    }
    fault(QStringLiteral("AXUIElementSetAttributeValue: a %1 cannot be written").arg(kindName(found->kind)));
    return std::nullopt;
}

// An unusable name gives an empty string. Its fault is already recorded, and the caller carries on
// with the empty name.
static QString nameOf(FakeMacRuntime& fake, CFStringRef name, const char* call)
{
    const FakeMacRuntime::Object* found = fake.object(name, call);
    if (!found)
        return {};
    return QString::fromStdU16String(found->text);
}

// The order of the checks decides which error wins. Bad arguments come first, then access, a hung
// element, a scripted error, and last whether the element exists. A scripted error is therefore
// not used up by a call that ends earlier, for instance on a hung element.
AXError FakeMacRuntime::copyAttribute(AXUIElementRef element, CFStringRef attributeName, CFTypeRef* value)
{
    const std::lock_guard lock(m_mutex);
    if (!value) {
        fault(QStringLiteral("AXUIElementCopyAttributeValue: no place for the value"));
        return attributeUnsupported;
    }
    *value = nullptr;
    quint64 hash = 0;
    if (const AXError error = check(element, hash, "AXUIElementCopyAttributeValue"); error != kAXErrorSuccess)
        return error;
    const QString attribute = nameOf(*this, attributeName, "AXUIElementCopyAttributeValue");
    if (m_apiDisabled || !m_desktop->isProcessTrusted())
        return kAXErrorAPIDisabled;
    if (m_hung.contains(hash))
        return waitOutTimeout();
    // The system-wide element is no part of the desktop, so it is answered before the lookup,
    // which could report it as invalid.
    if (hash == systemWideHash)
        return kAXErrorNoValue;
    if (const std::optional<Injected> injected = takeInjected(hash, attribute))
        return injected->error;
    // The handle is a counted object too. It is declared after the lock and so released before the
    // lock is, which keeps it out of what another thread sees in liveObjects().
    const AccessibilityElement key = lookupHandle(hash);
    if (!m_desktop->exists(key))
        return invalidElement;
    const std::optional<AccessibilityValue> found = m_desktop->attribute(key, attribute);
    if (!found)
        return kAXErrorNoValue;
    *value = cfValue(*found, attribute);
    // A found attribute can still lack a value, as cfValue returns null for a null element.
    return *value ? kAXErrorSuccess : kAXErrorNoValue;
}

AXError FakeMacRuntime::setAttribute(AXUIElementRef element, CFStringRef attributeName, CFTypeRef value)
{
    const std::lock_guard lock(m_mutex);
    quint64 hash = 0;
    if (const AXError error = check(element, hash, "AXUIElementSetAttributeValue"); error != kAXErrorSuccess)
        return error;
    const QString attribute = nameOf(*this, attributeName, "AXUIElementSetAttributeValue");
    // The value is converted before the state of the desktop is looked at, so writing an array is
    // recorded as a fault even while access is off or the element hangs.
    const std::optional<AccessibilityValue> converted = fromCF(value);
    if (!converted)
        return attributeUnsupported;
    if (m_apiDisabled || !m_desktop->isProcessTrusted())
        return kAXErrorAPIDisabled;
    if (m_hung.contains(hash))
        return waitOutTimeout();
    if (const std::optional<Injected> injected = takeInjected(hash, attribute))
        return injected->error;
    const AccessibilityElement key = lookupHandle(hash);
    if (!m_desktop->exists(key))
        return invalidElement;
    return m_desktop->setAttributeValue(key, attribute, *converted) ? kAXErrorSuccess : attributeUnsupported;
}

// Unlike the attribute calls, this looks at trust before m_apiDisabled, so an untrusted attempt
// reaches the desktop in either case.
AXError FakeMacRuntime::performAction(AXUIElementRef element, CFStringRef actionName)
{
    const std::lock_guard lock(m_mutex);
    quint64 hash = 0;
    if (const AXError error = check(element, hash, "AXUIElementPerformAction"); error != kAXErrorSuccess)
        return error;
    const QString action = nameOf(*this, actionName, "AXUIElementPerformAction");
    const AccessibilityElement key = lookupHandle(hash);
    if (!m_desktop->isProcessTrusted()) {
        // The desktop notes the attempt, as the in-memory fake does.
        m_desktop->performAction(key, action);
        return kAXErrorAPIDisabled;
    }
    if (m_apiDisabled)
        return kAXErrorAPIDisabled;
    if (m_hung.contains(hash))
        return waitOutTimeout();
    if (const std::optional<Injected> injected = takeInjected(hash, action)) {
        // Covers an action that takes effect although the caller is told it failed, so a caller
        // that simply repeats it acts twice.
        if (injected->actionStillHappens)
            m_desktop->performAction(key, action);
        return injected->error;
    }
    if (m_desktop->performAction(key, action))
        return kAXErrorSuccess;
    // The desktop's refusal does not tell why, so the element's existence separates an action that
    // failed from an element that is gone.
    return m_desktop->exists(key) ? kAXErrorCannotComplete : invalidElement;
}

void FakeMacRuntime::setHung(quint64 identifier, bool hung)
{
    const std::lock_guard lock(m_mutex);
    if (hung)
        m_hung.insert(identifier);
    else
        m_hung.remove(identifier);
}

double FakeMacRuntime::secondsWaited() const
{
    const std::lock_guard lock(m_mutex);
    return m_secondsWaited;
}

// Nothing sleeps here: the wait is added to a sum that tests read. After a system-wide timeout of
// 1.5 seconds, two calls to hung elements add 3.0. The caller must hold the lock.
AXError FakeMacRuntime::waitOutTimeout()
{
    // The system waits for the messaging timeout (six seconds unless one was set) and gives up.
    m_secondsWaited += m_systemWideTimeouts.isEmpty() ? 6.0 : double(m_systemWideTimeouts.last());
    return kAXErrorCannotComplete;
}

void FakeMacRuntime::recordTimeout(AXUIElementRef element, float seconds)
{
    const std::lock_guard lock(m_mutex);
    quint64 hash = 0;
    if (check(element, hash, "AXUIElementSetMessagingTimeout") != kAXErrorSuccess)
        return;
    // Only system-wide timeouts change how long a hung call is counted, the latest one winning.
    // Those set on single elements are merely counted.
    if (hash == systemWideHash)
        m_systemWideTimeouts.append(seconds);
    else
        ++m_elementTimeoutCount;
}

bool FakeMacRuntime::isTrusted()
{
    return m_desktop->isProcessTrusted();
}

bool FakeMacRuntime::isTrustedWithOptions(CFDictionaryRef options)
{
    bool prompt = false;
    if (options) {
        const std::lock_guard lock(m_mutex);
        const Object* dictionary = object(options, "AXIsProcessTrustedWithOptions");
        if (dictionary && dictionary->kind == Kind::dictionary) {
            // CFDictionaryCreate stores all keys and then all values. With two pairs the keys are
            // items 0 and 1 and their values items 2 and 3, hence count + index.
            const size_t count = dictionary->items.size() / 2;
            for (size_t index = 0; index < count; ++index) {
                const Object* key = object(dictionary->items[index], "AXIsProcessTrustedWithOptions");
                const Object* value = object(dictionary->items[count + index], "AXIsProcessTrustedWithOptions");
                // The key is compared by its text, so a string made with the same characters works
                // as well as the constant. A value that is not a boolean counts as no prompt.
                if (key && value && key->kind == Kind::string && key->text == promptOptionObject.text)
                    prompt = value->kind == Kind::boolean && value->boolean;
            }
        } else {
            fault(QStringLiteral("AXIsProcessTrustedWithOptions: the options are not a dictionary"));
        }
    }
    // The lock ends with the block above, so the desktop is asked without it. Null options mean no
    // prompt.
    return m_desktop->isProcessTrustedWithOptions(prompt);
}

quint64 FakeMacRuntime::applicationHash(pid_t processIdentifier)
{
    return identifierOf(m_desktop->applicationElement(processIdentifier));
}

} // namespace sandlark::testing

using sandlark::testing::FakeMacRuntime;
using sandlark::testing::runtime;
using Object = FakeMacRuntime::Object;
using Kind = Object::Kind;

namespace {

// Adds a check of the kind to that of object(). Callers turn the null into a harmless result such
// as 0 or false, and the recorded fault is what makes the misuse visible.
template <typename Reference> const Object* typed(Reference reference, Kind kind, const char* call)
{
    const Object* found = runtime().object(reference, call);
    if (found && found->kind != kind) {
        runtime().fault(QStringLiteral("%1: an object of another type").arg(QLatin1String(call)));
        return nullptr;
    }
    return found;
}

template <typename Reference> Reference made(std::unique_ptr<Object> created)
{
    return static_cast<Reference>(runtime().create(std::move(created)));
}

// value must point to the struct that type names, as it is read without a check; AXValueCreate
// lets through no other type and no null.
std::unique_ptr<Object> geometry(AXValueType type, const void* value)
{
    auto created = std::make_unique<Object>();
    created->kind = Kind::geometry;
    created->valueType = type;
    if (type == kAXValueTypeCGPoint)
        created->point = *static_cast<const CGPoint*>(value);
    else
        created->size = *static_cast<const CGSize*>(value);
    return created;
}

} // namespace

extern "C" {

// Both names point at constants outside the runtime, so they outlast each test's runtime, need no
// release and do not show up among the live objects.
const CFBooleanRef kCFBooleanTrue = reinterpret_cast<CFBooleanRef>(&sandlark::testing::trueObject);
CFStringRef kAXTrustedCheckOptionPrompt = reinterpret_cast<CFStringRef>(&sandlark::testing::promptOptionObject);
// The contents are not read: CFDictionaryCreate compares the address to see that the caller asked
// for retained keys.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{0};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{0};

CFTypeRef CFRetain(CFTypeRef cf)
{
    return runtime().retain(cf);
}

void CFRelease(CFTypeRef cf)
{
    runtime().release(cf);
}

CFTypeID CFGetTypeID(CFTypeRef cf)
{
    const Object* found = runtime().object(cf, "CFGetTypeID");
    return found ? sandlark::testing::typeIdentifier(found->kind) : 0;
}

CFHashCode CFHash(CFTypeRef cf)
{
    const Object* found = runtime().object(cf, "CFHash");
    return found ? FakeMacRuntime::hashOf(*found) : 0;
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2)
{
    // Both arguments are looked up before the comparison, so two bad references leave two faults.
    const Object* first = runtime().object(cf1, "CFEqual");
    const Object* second = runtime().object(cf2, "CFEqual");
    return first && second && FakeMacRuntime::equal(*first, *second);
}

CFTypeID CFStringGetTypeID(void)
{
    return sandlark::testing::typeIdentifier(Kind::string);
}

CFIndex CFStringGetLength(CFStringRef theString)
{
    const Object* string = typed(theString, Kind::string, "CFStringGetLength");
    // Counts UTF-16 units, the unit CFStringGetCharacters copies: a character outside the basic
    // plane counts as 2.
    return string ? static_cast<CFIndex>(string->text.size()) : 0;
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer)
{
    const Object* string = typed(theString, Kind::string, "CFStringGetCharacters");
    if (!string)
        return;
    // For a string of 5 units, location 3 with length 2 just fits, while length 3 is a fault and
    // leaves the buffer untouched.
    if (range.location < 0 || range.length < 0 ||
        static_cast<size_t>(range.location + range.length) > string->text.size()) {
        runtime().fault(QStringLiteral("CFStringGetCharacters: range outside the string"));
        return;
    }
    std::copy_n(string->text.begin() + range.location, range.length, buffer);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    auto string = std::make_unique<Object>();
    string->kind = Kind::string;
    // The characters are copied, so the caller's buffer may go away afterwards. No terminator is
    // needed, as numChars sets the length.
    string->text.assign(chars, chars + numChars);
    return made<CFStringRef>(std::move(string));
}

CFTypeID CFNumberGetTypeID(void)
{
    return sandlark::testing::typeIdentifier(Kind::number);
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr)
{
    const Object* found = typed(number, Kind::number, "CFNumberGetValue");
    if (!found)
        return false;
    const bool isDouble = found->numberType == kCFNumberDoubleType;
    // As the system does: the value converted to the type asked for, and false when that loses something.
    switch (theType) {
    case kCFNumberDoubleType:
    case kCFNumberFloat64Type: {
        const double value = isDouble ? found->number : static_cast<double>(found->integer);
        *static_cast<double*>(valuePtr) = value;
        // The value is written even when the answer is false. An integer of 2 to the power 53 plus
        // 1 has no exact double, so the cast back differs from it.
        return isDouble || static_cast<qint64>(value) == found->integer;
    }
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberLongType:
    case kCFNumberNSIntegerType: {
        // The cast below is undefined for a double outside the 64-bit range. Written as a
        // negation, the test also turns away NaN, for which each comparison is false.
        if (isDouble && !(std::abs(found->number) < 0x1p63))
            return false;
        const qint64 value = isDouble ? static_cast<qint64>(found->number) : found->integer;
        *static_cast<qint64*>(valuePtr) = value;
        // A stored 2.5 writes 2 and returns false, while a stored 3.0 writes 3 and returns true.
        return !isDouble || static_cast<double>(value) == found->number;
    }
    default:
        runtime().fault(QStringLiteral("CFNumberGetValue: a number type the fake does not convert to"));
        return false;
    }
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr)
{
    // Doubles are the one type made here, which matches the default numberType of a new object.
    // Any other type gives null.
    if (theType != kCFNumberDoubleType)
        return nullptr;
    auto number = std::make_unique<Object>();
    number->kind = Kind::number;
    number->number = *static_cast<const double*>(valuePtr);
    return made<CFNumberRef>(std::move(number));
}

CFTypeID CFBooleanGetTypeID(void)
{
    return sandlark::testing::typeIdentifier(Kind::boolean);
}

Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
    const Object* found = typed(boolean, Kind::boolean, "CFBooleanGetValue");
    return found && found->boolean;
}

CFTypeID CFArrayGetTypeID(void)
{
    return sandlark::testing::typeIdentifier(Kind::array);
}

CFIndex CFArrayGetCount(CFArrayRef theArray)
{
    const Object* array = typed(theArray, Kind::array, "CFArrayGetCount");
    return array ? static_cast<CFIndex>(array->items.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx)
{
    const Object* array = typed(theArray, Kind::array, "CFArrayGetValueAtIndex");
    if (!array || idx < 0 || static_cast<size_t>(idx) >= array->items.size()) {
        runtime().fault(QStringLiteral("CFArrayGetValueAtIndex: index outside the array"));
        return nullptr;
    }
    // The item is lent, not retained: it lives as long as the array holds it, and a caller that
    // wants to keep it must retain it.
    return array->items[static_cast<size_t>(idx)];
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks)
{
    // Other callbacks are noted as a fault, but the dictionary is built and its contents retained
    // all the same.
    if (keyCallBacks != &kCFTypeDictionaryKeyCallBacks || valueCallBacks != &kCFTypeDictionaryValueCallBacks)
        runtime().fault(QStringLiteral("CFDictionaryCreate: without the callbacks that retain keys and values"));
    auto dictionary = std::make_unique<Object>();
    dictionary->kind = Kind::dictionary;
    // The dictionary takes references of its own, so the caller still has to release the ones it
    // holds. Keys go in before values because isTrustedWithOptions relies on that layout.
    for (CFIndex index = 0; index < numValues; ++index)
        dictionary->items.push_back(runtime().retain(keys[index]));
    for (CFIndex index = 0; index < numValues; ++index)
        dictionary->items.push_back(runtime().retain(values[index]));
    return made<CFDictionaryRef>(std::move(dictionary));
}

Boolean AXIsProcessTrusted(void)
{
    return runtime().isTrusted();
}

Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options)
{
    return runtime().isTrustedWithOptions(options);
}

CFTypeID AXUIElementGetTypeID(void)
{
    return sandlark::testing::typeIdentifier(Kind::element);
}

AXUIElementRef AXUIElementCreateApplication(pid_t pid)
{
    auto element = std::make_unique<Object>();
    element->kind = Kind::element;
    element->identifier = runtime().applicationHash(pid);
    return made<AXUIElementRef>(std::move(element));
}

AXUIElementRef AXUIElementCreateSystemWide(void)
{
    auto element = std::make_unique<Object>();
    element->kind = Kind::element;
    // This identifier is how recordTimeout tells a timeout for the whole system from one for a
    // single element.
    element->identifier = FakeMacRuntime::systemWideHash;
    return made<AXUIElementRef>(std::move(element));
}

AXError AXUIElementSetMessagingTimeout(AXUIElementRef element, float timeoutInSeconds)
{
    runtime().recordTimeout(element, timeoutInSeconds);
    // The result is success even for a reference that check() refused; such a call shows in the
    // faults.
    return kAXErrorSuccess;
}

AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute, CFTypeRef* value)
{
    return runtime().copyAttribute(element, attribute, value);
}

AXError AXUIElementSetAttributeValue(AXUIElementRef element, CFStringRef attribute, CFTypeRef value)
{
    return runtime().setAttribute(element, attribute, value);
}

AXError AXUIElementPerformAction(AXUIElementRef element, CFStringRef action)
{
    return runtime().performAction(element, action);
}

CFTypeID AXValueGetTypeID(void)
{
    return sandlark::testing::typeIdentifier(Kind::geometry);
}

AXValueRef AXValueCreate(AXValueType theType, const void* valuePtr)
{
    if ((theType != kAXValueTypeCGPoint && theType != kAXValueTypeCGSize) || !valuePtr)
        return nullptr;
    return made<AXValueRef>(geometry(theType, valuePtr));
}

Boolean AXValueGetValue(AXValueRef value, AXValueType theType, void* valuePtr)
{
    const Object* found = typed(value, Kind::geometry, "AXValueGetValue");
    // Asking a point for its size is an ordinary "no" and not a fault: the result is false and the
    // caller's struct stays as it was.
    if (!found || found->valueType != theType)
        return false;
    if (theType == kAXValueTypeCGPoint)
        *static_cast<CGPoint*>(valuePtr) = found->point;
    else
        *static_cast<CGSize*>(valuePtr) = found->size;
    return true;
}

} // extern "C"
