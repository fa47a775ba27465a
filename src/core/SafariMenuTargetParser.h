#pragma once

#include "core/AccessibilityMenuNode.h"
#include "core/SafariTarget.h"

#include <QList>
#include <QString>

namespace sandlark {

namespace SafariMenuTargetParser {

// The inspectable pages that a Develop-menu snapshot lists for one device, in menu order.
// The device's node is the first one, in pre-order from `root`, whose title contains `deviceName`
// ignoring case; without one the list is empty. Below it every enabled, labelled leaf is a page, except
// Safari's per-device settings and groups of other inspectable things, which are skipped whole.
QList<SafariTarget> targets(const AccessibilityMenuNode& root, const QString& deviceName);

// Whether the title is one of Safari's own per-device settings or groups, which are never pages.
bool isSafariOwnItem(const QString& title);

} // namespace SafariMenuTargetParser

} // namespace sandlark
