#pragma once

#include "core/WebURL.h"

#include <QList>
#include <QString>

#include <optional>

namespace sandlark {

// One inspectable page that Safari lists for a device in its Develop menu.
struct SafariTarget {
    // The menu item's identity; the same item gives the same id in every snapshot.
    QString id;
    // The item's title without surrounding blanks, letter case unchanged.
    QString title;
    // Child indices from the device's menu node down to the item.
    QList<int> menuPath;

    bool operator==(const SafariTarget&) const = default;
};

// The outcome of choosing the page to inspect.
class SafariTargetDecision {
public:
    enum class Kind { attach, ambiguous, none };

    // Exactly one page qualifies.
    static SafariTargetDecision attach(SafariTarget target);
    // Several pages qualify; `candidates` is the full list offered for a manual choice.
    static SafariTargetDecision ambiguous(QList<SafariTarget> candidates);
    // No new page yet.
    static SafariTargetDecision none();

    Kind kind() const { return m_kind; }
    // The page of an attach decision; none otherwise.
    std::optional<SafariTarget> target() const;
    // The candidates of an ambiguous decision; empty otherwise.
    QList<SafariTarget> candidates() const;

    bool operator==(const SafariTargetDecision&) const = default;

private:
    SafariTargetDecision(Kind kind, QList<SafariTarget> targets);

    Kind m_kind;
    QList<SafariTarget> m_targets;
};

namespace SafariTargetSelector {

// Compares the pages seen before an address was opened with those seen now and decides which one
// is the newly opened page. A page counts as new only when the list has grown; among several new
// pages the one whose title mentions the requested address is chosen.
SafariTargetDecision decide(const QList<SafariTarget>& previous, const QList<SafariTarget>& current,
                            const std::optional<WebURL>& requestedURL);

} // namespace SafariTargetSelector

} // namespace sandlark
