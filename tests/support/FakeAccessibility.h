#pragma once

#include "platform/AccessibilityApi.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace sandlark::testing {

// An in-memory accessibility desktop: hand-built trees of elements with attributes, action handlers,
// writable or refused attributes, and the process's trust flags. Elements that were destroyed answer
// no reads and refuse every write and action, as elements of a closed window do.
class FakeAccessibility final : public AccessibilityApi {
public:
    using ActionHandler = std::function<bool()>;
    // Makes the handle of the element with that identifier (its hash). By default a plain object; a fake
    // of the system's runtime makes its own element objects instead.
    using HandleFactory = std::function<AccessibilityElement(quint64 identifier)>;
    // The identifier of a handle that the factory made; by default its hash.
    using IdentifierOf = std::function<quint64(const AccessibilityElement& element)>;
    struct PerformedAction {
        quint64 element = 0;
        QString action;
        bool operator==(const PerformedAction&) const = default;
    };

    explicit FakeAccessibility(HandleFactory makeHandle = {}, IdentifierOf identifierOf = {})
        : m_makeHandle(std::move(makeHandle)), m_identifierOf(std::move(identifierOf))
    {
    }

    // A new element; the title and description are set only when not empty.
    AccessibilityElement createElement(const QString& title = {}, const QString& description = {});
    // A window element at an accessibility (top-left) position and size.
    AccessibilityElement createWindow(const QString& title, Point position, Size size);
    // A second handle of the same element (a different object), as the system hands out.
    AccessibilityElement duplicateHandle(const AccessibilityElement& element) const;

    void setAttribute(const AccessibilityElement& element, const QString& attribute, AccessibilityValue value);
    void removeAttribute(const AccessibilityElement& element, const QString& attribute);
    std::optional<AccessibilityValue> attribute(const AccessibilityElement& element, const QString& attribute) const;
    void setChildren(const AccessibilityElement& element, const QList<AccessibilityElement>& children);
    void appendChild(const AccessibilityElement& parent, const AccessibilityElement& child);
    // The window system holds the window to the screens (in accessibility coordinates), as it holds real
    // windows: a new position is pulled back so that the window fits on the screen its top-left corner goes
    // to, and a new size is cut to what the screen it is on has room for.
    void holdToScreens(const AccessibilityElement& window, QList<Rect> screens);
    // Writes to the attribute fail from now on (the value stays).
    void refuseWrites(const AccessibilityElement& element, const QString& attribute);
    // Replaces what the action does; the handler says whether it succeeded. Without a handler an
    // action on a live element succeeds and does nothing.
    void setActionHandler(const AccessibilityElement& element, const QString& action, ActionHandler handler);
    void destroy(const AccessibilityElement& element);
    bool exists(const AccessibilityElement& element) const;

    void registerApplication(qint64 processIdentifier, const AccessibilityElement& application);
    void setTrusted(bool trusted) { m_trusted = trusted; }
    // Whether the prompt of the options check grants the permission.
    void setPromptGrants(bool grants) { m_promptGrants = grants; }
    int promptCount() const { return m_promptCount; }

    const QList<PerformedAction>& performedActions() const { return m_performed; }
    // The actions performed on one element, in order.
    QStringList actionsOn(const AccessibilityElement& element) const;
    void clearPerformedActions() { m_performed.clear(); }
    int setCount(const AccessibilityElement& element, const QString& attribute) const;

    // AccessibilityApi
    bool isProcessTrusted() const override { return m_trusted; }
    bool isProcessTrustedWithOptions(bool prompt) override;
    AccessibilityElement applicationElement(qint64 processIdentifier) override;
    std::optional<AccessibilityValue> copyAttributeValue(const AccessibilityElement& element,
                                                         const QString& attribute) override;
    bool setAttributeValue(const AccessibilityElement& element, const QString& attribute,
                           const AccessibilityValue& value) override;
    bool performAction(const AccessibilityElement& element, const QString& action) override;

private:
    struct Node {
        QHash<QString, AccessibilityValue> attributes;
        QSet<QString> refusedWrites;
        QHash<QString, ActionHandler> actions;
        QHash<QString, int> setCounts;
        QList<Rect> screens;
    };

    static AccessibilityValue heldToScreen(const Node& window, const QString& attribute, const AccessibilityValue& value);

    AccessibilityElement handle(quint64 id) const;
    quint64 idOf(const AccessibilityElement& element) const;
    Node* node(const AccessibilityElement& element);
    const Node* node(const AccessibilityElement& element) const;

    HandleFactory m_makeHandle;
    IdentifierOf m_identifierOf;
    std::map<quint64, Node> m_nodes;
    QHash<qint64, AccessibilityElement> m_applications;
    QList<PerformedAction> m_performed;
    quint64 m_nextId = 1;
    bool m_trusted = true;
    bool m_promptGrants = false;
    int m_promptCount = 0;
};

} // namespace sandlark::testing
