#pragma once

#include "core/Geometry.h"
#include "platform/AccessibilityApi.h"
#include "platform/ApplicationServices.h"
#include "platform/ScreenList.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace sandlark {

// The accessibility operations every adapter goes through. None of them fails: an unreadable
// attribute gives the empty text, an empty list or no value, a refused write gives false. Frames are in
// window-system coordinates (bottom-left origin, y up); the accessibility interface's top-left
// coordinates are converted here and nowhere else. Holds nothing but its collaborators.
class AXSupport {
public:
    using Predicate = std::function<bool(const AccessibilityElement&)>;

    AXSupport(AccessibilityApi& accessibility, ApplicationServices& applications, ScreenList& screens);

    AccessibilityApi& accessibility() const { return m_accessibility; }
    bool isProcessTrusted() const;

    // The element of the first running application with that bundle identifier.
    std::optional<AccessibilityElement> application(const QString& bundleIdentifier) const;
    std::optional<AccessibilityElement> element(const AccessibilityElement& element, const QString& attribute) const;
    QString string(const AccessibilityElement& element, const QString& attribute) const;
    std::optional<double> number(const AccessibilityElement& element, const QString& attribute) const;
    // The title, or the description when the title is empty or unreadable.
    QString label(const AccessibilityElement& element) const;
    QList<AccessibilityElement> children(const AccessibilityElement& element) const;
    QList<AccessibilityElement> windows(const AccessibilityElement& application) const;
    bool perform(const AccessibilityElement& element, const QString& action) const;

    // The maximum y of the primary screen's frame (0 without screens): the height that flips coordinates.
    double flipHeight() const;
    std::optional<Rect> frame(const AccessibilityElement& element) const;
    // Sets the position, then the size (both always tried). True when both were accepted.
    bool setFrame(const Rect& frame, const AccessibilityElement& element) const;

    // Depth-first, pre-order: the element itself, then up to `maxDepth` levels below it.
    std::optional<AccessibilityElement> firstDescendant(const AccessibilityElement& element, int maxDepth,
                                                        const Predicate& matching) const;
    // Level by level: the element, then its children in order, then their children, up to `maxDepth` levels
    // below it. A level is read only when no element above it matches, so the submenus beside a matching
    // menu item are never walked.
    std::optional<AccessibilityElement> shallowestDescendant(const AccessibilityElement& element, int maxDepth,
                                                             const Predicate& matching) const;
    // Every element that matches on the shallowest level that has one, in order (read as shallowestDescendant
    // reads): the items of one menu that all fit, say.
    QList<AccessibilityElement> shallowestMatches(const AccessibilityElement& element, int maxDepth,
                                                  const Predicate& matching) const;
    // Whether at least two distinct labels of the set occur (exactly, case-sensitive) within `maxDepth`
    // levels below the element (the element included).
    bool containsLabels(const QSet<QString>& labels, const AccessibilityElement& element, int maxDepth) const;
    bool isWebInspectorWindow(const AccessibilityElement& window) const;

private:
    void collectLabels(const QSet<QString>& labels, const AccessibilityElement& element, int depth,
                       QSet<QString>& found) const;

    AccessibilityApi& m_accessibility;
    ApplicationServices& m_applications;
    ScreenList& m_screens;
};

} // namespace sandlark
