/*
 * Reads and changes the windows and controls of other applications through the accessibility
 * interface, turning a missing or wrongly typed attribute into an empty result. Typed reads pass
 * through valueAs, and the tree searches build on children() and label(), so each step of a walk
 * asks the interface again. frame() and setFrame() are inverse conversions that both rely on
 * flipHeight(). Nothing is cached here, so two calls in a row may see different states of the same
 * application.
 */
#include "app/AXSupport.h"

namespace sandlark {

namespace {

// std::get_if converts nothing: a value that holds another type than T counts as absent, just like
// a failed read.
template <typename T> std::optional<T> valueAs(const std::optional<AccessibilityValue>& value)
{
    if (!value)
        return std::nullopt;
    if (const T* typed = std::get_if<T>(&*value))
        return *typed;
    return std::nullopt;
}

} // namespace

AXSupport::AXSupport(AccessibilityApi& accessibility, ApplicationServices& applications, ScreenList& screens)
    : m_accessibility(accessibility), m_applications(applications), m_screens(screens)
{
}

bool AXSupport::isProcessTrusted() const
{
    return m_accessibility.isProcessTrusted();
}

std::optional<AccessibilityElement> AXSupport::application(const QString& bundleIdentifier) const
{
    const QList<RunningApplication> running = m_applications.runningApplications(bundleIdentifier);
    if (running.isEmpty())
        return std::nullopt;
    AccessibilityElement application = m_accessibility.applicationElement(running.first().processIdentifier);
    // A null element becomes no value, so callers have to test the optional only.
    if (application.isNull())
        return std::nullopt;
    return application;
}

std::optional<AccessibilityElement> AXSupport::element(const AccessibilityElement& element,
                                                       const QString& attribute) const
{
    std::optional<AccessibilityElement> found =
        valueAs<AccessibilityElement>(m_accessibility.copyAttributeValue(element, attribute));
    // The attribute can hold an element that is itself null; that counts as not found, as in
    // application().
    if (found && found->isNull())
        return std::nullopt;
    return found;
}

QString AXSupport::string(const AccessibilityElement& element, const QString& attribute) const
{
    return valueAs<QString>(m_accessibility.copyAttributeValue(element, attribute)).value_or(QString());
}

std::optional<double> AXSupport::number(const AccessibilityElement& element, const QString& attribute) const
{
    return valueAs<double>(m_accessibility.copyAttributeValue(element, attribute));
}

QString AXSupport::label(const AccessibilityElement& element) const
{
    const QString title = string(element, QStringLiteral("AXTitle"));
    if (!title.isEmpty())
        return title;
    return string(element, QStringLiteral("AXDescription"));
}

QList<AccessibilityElement> AXSupport::children(const AccessibilityElement& element) const
{
    return valueAs<QList<AccessibilityElement>>(
               m_accessibility.copyAttributeValue(element, QStringLiteral("AXChildren")))
        .value_or(QList<AccessibilityElement>());
}

QList<AccessibilityElement> AXSupport::windows(const AccessibilityElement& application) const
{
    return valueAs<QList<AccessibilityElement>>(
               m_accessibility.copyAttributeValue(application, QStringLiteral("AXWindows")))
        .value_or(QList<AccessibilityElement>());
}

bool AXSupport::perform(const AccessibilityElement& element, const QString& action) const
{
    return m_accessibility.performAction(element, action);
}

// Asks the screen list on each call, so a frame that is read and later written back lands in the
// same place only if the height has not changed in between.
double AXSupport::flipHeight() const
{
    const QList<Screen> screens = m_screens.screens();
    return screens.isEmpty() ? 0.0 : screens.first().frame.maxY();
}

std::optional<Rect> AXSupport::frame(const AccessibilityElement& element) const
{
    const std::optional<Point> position =
        valueAs<Point>(m_accessibility.copyAttributeValue(element, QStringLiteral("AXPosition")));
    if (!position)
        return std::nullopt;
    const std::optional<Size> size =
        valueAs<Size>(m_accessibility.copyAttributeValue(element, QStringLiteral("AXSize")));
    if (!size)
        return std::nullopt;
    // The position is the top-left corner measured downwards, the result needs the bottom edge
    // measured upwards. With a flip height of 900, a window at y 100 that is 300 high gets 900 -
    // 100 - 300 = 500.
    return Rect{position->x, flipHeight() - position->y - size->height, size->width, size->height};
}

bool AXSupport::setFrame(const Rect& frame, const AccessibilityElement& element) const
{
    // Undoes the conversion in frame(): with a flip height of 900, a frame at y 500 that is 300
    // high ends at 800, so the position gets y 900 - 800 = 100.
    const Point position{frame.minX(), flipHeight() - frame.maxY()};
    const Size size{frame.width, frame.height};
    // The window system holds a window to the screen it is on at each step: a smaller size first lets the move
    // land where asked, and the size again after the move takes what the old screen had no room for.
    const QString sizeAttribute = QStringLiteral("AXSize");
    // The result is dropped on purpose: this size only prepares the move, and the write after it
    // decides what is returned.
    m_accessibility.setAttributeValue(element, sizeAttribute, size);
    const bool positionSet = m_accessibility.setAttributeValue(element, QStringLiteral("AXPosition"), position);
    const bool sizeSet = m_accessibility.setAttributeValue(element, sizeAttribute, size);
    return positionSet && sizeSet;
}

std::optional<AccessibilityElement> AXSupport::firstDescendant(const AccessibilityElement& element, int maxDepth,
                                                               const Predicate& matching) const
{
    if (matching(element))
        return element;
    // The element has been tested by now, so a depth of 0 still tests that one element but reads
    // no children.
    if (maxDepth < 1)
        return std::nullopt;
    // One child's subtree is searched to the full depth before the next sibling, so a deep match
    // under the first child wins over a shallow one under the second.
    for (const AccessibilityElement& child : children(element)) {
        if (std::optional<AccessibilityElement> found = firstDescendant(child, maxDepth - 1, matching))
            return found;
    }
    return std::nullopt;
}

std::optional<AccessibilityElement> AXSupport::shallowestDescendant(const AccessibilityElement& element, int maxDepth,
                                                                    const Predicate& matching) const
{
    QList<AccessibilityElement> level{element};
    for (int depth = 0; !level.isEmpty(); ++depth) {
        for (const AccessibilityElement& candidate : level)
            if (matching(candidate))
                return candidate;
        // Checked after the level has been tested: with a maxDepth of 1 the element and its
        // children are tested, and no grandchildren are read.
        if (depth >= maxDepth)
            break;
        QList<AccessibilityElement> below;
        // Joins the children of the whole level in order, so among equally deep matches the one
        // under the earlier parent comes first.
        for (const AccessibilityElement& candidate : level)
            below.append(children(candidate));
        level = std::move(below);
    }
    return std::nullopt;
}

QList<AccessibilityElement> AXSupport::shallowestMatches(const AccessibilityElement& element, int maxDepth,
                                                         const Predicate& matching) const
{
    QList<AccessibilityElement> level{element};
    for (int depth = 0; !level.isEmpty(); ++depth) {
        QList<AccessibilityElement> matches;
        for (const AccessibilityElement& candidate : level)
            if (matching(candidate))
                matches.append(candidate);
        // Also the way out at the depth limit, where the list returned is empty.
        if (!matches.isEmpty() || depth >= maxDepth)
            return matches;
        QList<AccessibilityElement> below;
        for (const AccessibilityElement& candidate : level)
            below.append(children(candidate));
        level = std::move(below);
    }
    // Reached when the tree ends above the depth limit without a match.
    return {};
}

bool AXSupport::containsLabels(const QSet<QString>& labels, const AccessibilityElement& element, int maxDepth) const
{
    QSet<QString> found;
    collectLabels(labels, element, maxDepth, found);
    // A set with fewer than two labels can never pass, and a label that occurs twice counts once.
    return found.size() >= 2;
}

void AXSupport::collectLabels(const QSet<QString>& labels, const AccessibilityElement& element, int depth,
                              QSet<QString>& found) const
{
    // The depth counts down and an element at 0 is still read, so a start value of 7 covers the
    // element and seven levels below it. Once all labels are found, the remaining calls return
    // without reading anything.
    if (depth < 0 || found.size() == labels.size())
        return;
    const QString elementLabel = label(element);
    if (labels.contains(elementLabel))
        found.insert(elementLabel);
    for (const AccessibilityElement& child : children(element))
        collectLabels(labels, child, depth - 1, found);
}

bool AXSupport::isWebInspectorWindow(const AccessibilityElement& window) const
{
    // The title is tried first because it costs at most two reads, while the label search may walk
    // much of the window.
    if (label(window).toLower().contains(QLatin1String("web inspector")))
        return true;
    // Any two of these are enough: a window showing Elements and Console passes, one showing
    // Console twice does not.
    static const QSet<QString> inspectorTabs{QStringLiteral("Elements"), QStringLiteral("Console"),
                                             QStringLiteral("Network")};
    return containsLabels(inspectorTabs, window, 7);
}

} // namespace sandlark
