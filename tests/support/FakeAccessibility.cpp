/*
 * Keeps a desktop of numbered elements in memory, which a test scripts and the code under test
 * reads and changes through the accessibility calls. Handles lead to their node by number, so
 * separate handles with one number mean the same element, and a destroyed element is simply not
 * found. Scripting works whatever the trust state, while reading, setting and performing through
 * the interface fail until the process is trusted. Attempts to set and perform are recorded for
 * the test to inspect.
 */
#include "support/FakeAccessibility.h"

namespace sandlark::testing {

// Without a handle maker the number also serves as the element's hash, which is where idOf finds
// it again. A custom maker therefore needs a matching m_identifierOf.
AccessibilityElement FakeAccessibility::handle(quint64 id) const
{
    if (m_makeHandle)
        return m_makeHandle(id);
    return AccessibilityElement(std::make_shared<const quint64>(id), id);
}

quint64 FakeAccessibility::idOf(const AccessibilityElement& element) const
{
    return m_identifierOf ? m_identifierOf(element) : element.hash();
}

// Null for a null, unknown or destroyed element. The pointer leads into m_nodes, so it must not be
// used after that element is destroyed.
FakeAccessibility::Node* FakeAccessibility::node(const AccessibilityElement& element)
{
    const auto found = m_nodes.find(idOf(element));
    return found == m_nodes.end() || element.isNull() ? nullptr : &found->second;
}

const FakeAccessibility::Node* FakeAccessibility::node(const AccessibilityElement& element) const
{
    const auto found = m_nodes.find(idOf(element));
    return found == m_nodes.end() || element.isNull() ? nullptr : &found->second;
}

AccessibilityElement FakeAccessibility::createElement(const QString& title, const QString& description)
{
    // Numbers only count up, so a new element does not take over the number of a destroyed one and
    // bring its old handles back to life.
    const quint64 id = m_nextId++;
    Node& created = m_nodes[id];
    // An empty title leaves the attribute out altogether, so reading it gives nothing instead of
    // an empty string.
    if (!title.isEmpty())
        created.attributes.insert(QStringLiteral("AXTitle"), title);
    if (!description.isEmpty())
        created.attributes.insert(QStringLiteral("AXDescription"), description);
    return handle(id);
}

AccessibilityElement FakeAccessibility::createWindow(const QString& title, Point position, Size size)
{
    const AccessibilityElement window = createElement(title);
    setAttribute(window, QStringLiteral("AXPosition"), position);
    setAttribute(window, QStringLiteral("AXSize"), size);
    return window;
}

AccessibilityElement FakeAccessibility::duplicateHandle(const AccessibilityElement& element) const
{
    return handle(idOf(element));
}

// Writes straight to the node: refused writes and screen limits do not apply, and setCount does
// not change. An element that no longer exists is ignored.
void FakeAccessibility::setAttribute(const AccessibilityElement& element, const QString& attribute,
                                     AccessibilityValue value)
{
    if (Node* target = node(element))
        target->attributes.insert(attribute, std::move(value));
}

void FakeAccessibility::removeAttribute(const AccessibilityElement& element, const QString& attribute)
{
    if (Node* target = node(element))
        target->attributes.remove(attribute);
}

std::optional<AccessibilityValue> FakeAccessibility::attribute(const AccessibilityElement& element,
                                                               const QString& attribute) const
{
    const Node* target = node(element);
    if (!target || !target->attributes.contains(attribute))
        return std::nullopt;
    return target->attributes.value(attribute);
}

void FakeAccessibility::setChildren(const AccessibilityElement& element, const QList<AccessibilityElement>& children)
{
    setAttribute(element, QStringLiteral("AXChildren"), children);
}

// Copies the current list, extends it and stores it again. If AXChildren is missing or holds
// something other than a list, the child starts a new one.
void FakeAccessibility::appendChild(const AccessibilityElement& parent, const AccessibilityElement& child)
{
    QList<AccessibilityElement> children;
    if (const auto current = attribute(parent, QStringLiteral("AXChildren")))
        if (const auto* list = std::get_if<QList<AccessibilityElement>>(&*current))
            children = *list;
    children.append(child);
    setChildren(parent, children);
}

void FakeAccessibility::refuseWrites(const AccessibilityElement& element, const QString& attribute)
{
    if (Node* target = node(element))
        target->refusedWrites.insert(attribute);
}

void FakeAccessibility::setActionHandler(const AccessibilityElement& element, const QString& action,
                                         ActionHandler handler)
{
    if (Node* target = node(element))
        target->actions.insert(action, std::move(handler));
}

void FakeAccessibility::holdToScreens(const AccessibilityElement& window, QList<Rect> screens)
{
    if (Node* target = node(window))
        target->screens = std::move(screens);
}

// Returns the position or size that a window really gets when it is asked for value. The value
// comes back unchanged when the window has no screens, lacks a position or size, or when another
// attribute is set.
AccessibilityValue FakeAccessibility::heldToScreen(const Node& window, const QString& attribute,
                                                   const AccessibilityValue& value)
{
    const auto* point = std::get_if<Point>(&value);
    const auto* size = std::get_if<Size>(&value);
    const AccessibilityValue positionValue = window.attributes.value(QStringLiteral("AXPosition"));
    const AccessibilityValue sizeValue = window.attributes.value(QStringLiteral("AXSize"));
    const auto* position = std::get_if<Point>(&positionValue);
    const auto* extent = std::get_if<Size>(&sizeValue);
    if (window.screens.isEmpty() || !position || !extent)
        return value;
    // A move is judged by the corner asked for, so a window can go to another screen; a resize is
    // judged by the corner it has now.
    const Point corner = attribute == QLatin1String("AXPosition") && point ? *point : *position;
    // The first screen serves when the corner is on none of them. Right and bottom edges are
    // exclusive, so with screens meeting at x = 1000, a corner at 1000 belongs to the right-hand
    // one.
    Rect screen = window.screens.first();
    for (const Rect& candidate : window.screens)
        if (corner.x >= candidate.minX() && corner.x < candidate.maxX() && corner.y >= candidate.minY() &&
            corner.y < candidate.maxY())
            screen = candidate;
    // On a screen from 0 to 1000, a window 400 wide sent to x = 800 lands at 600. The maximum is
    // applied last, so a window 1200 wide gets max(0, -200) = 0 and keeps its left edge on the
    // screen.
    if (attribute == QLatin1String("AXPosition") && point)
        return Point{std::max(screen.minX(), std::min(point->x, screen.maxX() - extent->width)),
                     std::max(screen.minY(), std::min(point->y, screen.maxY() - extent->height))};
    // The corner stays and the far edges give way: with the corner at x = 700 on a screen that
    // ends at 1000, a width of 400 becomes 300.
    if (attribute == QLatin1String("AXSize") && size)
        return Size{std::min(size->width, screen.maxX() - corner.x), std::min(size->height, screen.maxY() - corner.y)};
    return value;
}

// Only the node goes. Handles in children lists and among the registered applications stay, and
// now find nothing.
void FakeAccessibility::destroy(const AccessibilityElement& element)
{
    m_nodes.erase(idOf(element));
}

bool FakeAccessibility::exists(const AccessibilityElement& element) const
{
    return node(element) != nullptr;
}

void FakeAccessibility::registerApplication(qint64 processIdentifier, const AccessibilityElement& application)
{
    m_applications.insert(processIdentifier, application);
}

QStringList FakeAccessibility::actionsOn(const AccessibilityElement& element) const
{
    QStringList actions;
    for (const PerformedAction& performed : m_performed)
        if (performed.element == idOf(element))
            actions.append(performed.action);
    return actions;
}

int FakeAccessibility::setCount(const AccessibilityElement& element, const QString& attribute) const
{
    const Node* target = node(element);
    return target ? target->setCounts.value(attribute) : 0;
}

// A prompt is counted only while the process is untrusted, and its outcome, m_promptGrants,
// already applies to this call's answer.
bool FakeAccessibility::isProcessTrustedWithOptions(bool prompt)
{
    if (prompt && !m_trusted) {
        ++m_promptCount;
        m_trusted = m_promptGrants;
    }
    return m_trusted;
}

AccessibilityElement FakeAccessibility::applicationElement(qint64 processIdentifier)
{
    const AccessibilityElement application = m_applications.value(processIdentifier);
    // The system makes an element for any process identifier; one without a registered tree answers nothing.
    return application.isNull() ? handle(0) : application;
}

std::optional<AccessibilityValue> FakeAccessibility::copyAttributeValue(const AccessibilityElement& element,
                                                                        const QString& attribute)
{
    if (!m_trusted)
        return std::nullopt;
    return this->attribute(element, attribute);
}

bool FakeAccessibility::setAttributeValue(const AccessibilityElement& element, const QString& attribute,
                                          const AccessibilityValue& value)
{
    Node* target = node(element);
    if (!m_trusted || !target)
        return false;
    // Counted before the refusal, so refused writes are included; attempts without trust or on a
    // missing element are not.
    ++target->setCounts[attribute];
    if (target->refusedWrites.contains(attribute))
        return false;
    // The stored value can differ from the one asked for and the call still succeeds, so a caller
    // has to read the attribute back to learn the result.
    target->attributes.insert(attribute, heldToScreen(*target, attribute, value));
    return true;
}

bool FakeAccessibility::performAction(const AccessibilityElement& element, const QString& action)
{
    // Recorded before the checks, so actionsOn also lists attempts that fail for lack of trust or
    // of the element.
    m_performed.append({idOf(element), action});
    Node* target = node(element);
    if (!m_trusted || !target)
        return false;
    // The handler is copied out first because it may destroy its own element, and the stored
    // handler with it, while it runs. An action without a handler succeeds.
    const ActionHandler handler = target->actions.value(action);
    return handler ? handler() : true;
}

} // namespace sandlark::testing
