#pragma once

#include "core/SafariTarget.h"

#include <QList>
#include <QString>

#include <optional>

namespace sandlark {

// A project's rule that picks the page to inspect when several pages could be the one. The pattern is
// compared with the page as the Develop menu shows it, ignoring case: `*` stands for any run of
// characters; a pattern without `*` matches the pages that start with it. A pattern with a scheme
// ("http://localhost:5173/*") also matches pages shown without it ("localhost:5173/admin").
struct PageRule {
    QString pattern;

    bool operator==(const PageRule&) const = default;
};

namespace PageRules {

bool matches(const PageRule& rule, const SafariTarget& target);

// The one candidate that the first rule matching any candidate matches; none when no rule matches
// any, or when the first that does matches several.
std::optional<SafariTarget> pick(const QList<PageRule>& rules, const QList<SafariTarget>& candidates);

// An ambiguous decision that the rules settle becomes an attach; every other decision is kept as it is.
SafariTargetDecision apply(const QList<PageRule>& rules, const SafariTargetDecision& decision);

// The rule that remembers a page chosen by hand: the page exactly as it is shown.
PageRule remembering(const SafariTarget& target);

} // namespace PageRules

} // namespace sandlark
