#pragma once

#include "core/Geometry.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace sandlark {

// An opaque, reference-counted handle to a user-interface element of another application.
// Two handles for the same on-screen element have equal hashes, but equal hashes do not make the same
// element: handles are equal when their hashes are and the implementation's own comparison of the two
// objects says so (without one, the hash decides, as for implementations whose hashes are unique).
class AccessibilityElement {
public:
    // Whether two of the implementation's objects stand for the same element.
    using SameElement = bool (*)(const void* first, const void* second);

    AccessibilityElement() = default;
    AccessibilityElement(std::shared_ptr<const void> object, quint64 hash, SameElement same = nullptr)
        : m_object(std::move(object)), m_hash(hash), m_same(same)
    {
    }

    bool isNull() const { return !m_object; }
    quint64 hash() const { return m_hash; }
    // The implementation's own object behind the handle.
    const void* object() const { return m_object.get(); }
    template <typename T>
    std::shared_ptr<const T> objectAs() const
    {
        return std::static_pointer_cast<const T>(m_object);
    }

    bool operator==(const AccessibilityElement& other) const
    {
        if (m_hash != other.m_hash)
            return false;
        if (m_object == other.m_object || !m_same)
            return true;
        return m_object && other.m_object && m_same(m_object.get(), other.m_object.get());
    }

private:
    std::shared_ptr<const void> m_object;
    quint64 m_hash = 0;
    SameElement m_same = nullptr;
};

// A value read from or written to an attribute. Booleans are numbers (0 or 1), as the platform gives
// them; points and sizes are in the accessibility interface's own top-left coordinates.
using AccessibilityValue =
    std::variant<QString, double, AccessibilityElement, QList<AccessibilityElement>, Point, Size>;

// The handful of primitive accessibility calls that the adapters are written over. Every call is
// synchronous and may block briefly while the other application answers. Reads that fail give none.
class AccessibilityApi {
public:
    virtual ~AccessibilityApi() = default;

    // Whether this process may use the accessibility interface.
    virtual bool isProcessTrusted() const = 0;
    // The same check; with `prompt` the system may ask the user to grant the permission.
    virtual bool isProcessTrustedWithOptions(bool prompt) = 0;

    virtual AccessibilityElement applicationElement(qint64 processIdentifier) = 0;
    // None when the read fails or the attribute has no value.
    virtual std::optional<AccessibilityValue> copyAttributeValue(const AccessibilityElement& element,
                                                                  const QString& attribute) = 0;
    // Whether the write succeeded.
    virtual bool setAttributeValue(const AccessibilityElement& element, const QString& attribute,
                                   const AccessibilityValue& value) = 0;
    // Whether the action succeeded.
    virtual bool performAction(const AccessibilityElement& element, const QString& action) = 0;
    virtual quint64 elementHash(const AccessibilityElement& element) const { return element.hash(); }
};

} // namespace sandlark
