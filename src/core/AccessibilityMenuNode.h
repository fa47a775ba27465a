#pragma once

#include <QList>
#include <QString>

namespace sandlark {

// A platform-free copy of one menu element and everything below it, as read from another application.
// Trees come from outside, so nothing here recurses with their depth: destruction and comparison walk
// the tree with an explicit stack.
struct AccessibilityMenuNode {
    AccessibilityMenuNode() = default;
    AccessibilityMenuNode(QString id, QString title, bool isEnabled, QList<AccessibilityMenuNode> children = {});
    AccessibilityMenuNode(const AccessibilityMenuNode&) = default;
    AccessibilityMenuNode(AccessibilityMenuNode&&) noexcept = default;
    AccessibilityMenuNode& operator=(const AccessibilityMenuNode&) = default;
    AccessibilityMenuNode& operator=(AccessibilityMenuNode&&) noexcept = default;
    ~AccessibilityMenuNode();

    // All fields, children recursively and in order.
    bool operator==(const AccessibilityMenuNode& other) const;

    // Identity within one snapshot: the child indices from the snapshot's root joined with ".",
    // then "|", then the element's label.
    QString id;
    // The element's label as read, not trimmed.
    QString title;
    bool isEnabled = false;
    QList<AccessibilityMenuNode> children;
};

} // namespace sandlark
