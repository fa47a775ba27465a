/*
 * Decides which page to inspect by comparing two snapshots of the page list. decide reduces the
 * current pages to those with unknown ids, and choose settles on one of them, with the requested
 * address as a tie-breaker. The decision's factories set kind and list together, and its accessors
 * rely on that pairing.
 */
#include "core/SafariTarget.h"

#include <QSet>
#include <QStringList>

namespace sandlark {

SafariTargetDecision::SafariTargetDecision(Kind kind, QList<SafariTarget> targets)
    : m_kind(kind), m_targets(std::move(targets))
{
}

SafariTargetDecision SafariTargetDecision::attach(SafariTarget target)
{
    return SafariTargetDecision(Kind::attach, {std::move(target)});
}

SafariTargetDecision SafariTargetDecision::ambiguous(QList<SafariTarget> candidates)
{
    return SafariTargetDecision(Kind::ambiguous, std::move(candidates));
}

SafariTargetDecision SafariTargetDecision::none() { return SafariTargetDecision(Kind::none, {}); }

std::optional<SafariTarget> SafariTargetDecision::target() const
{
    if (m_kind != Kind::attach)
        return std::nullopt;
    // An attach decision is built with exactly one page, so the list is not empty here.
    return m_targets.first();
}

QList<SafariTarget> SafariTargetDecision::candidates() const
{
    return m_kind == Kind::ambiguous ? m_targets : QList<SafariTarget>{};
}

namespace SafariTargetSelector {
namespace {

QStringList addressFragments(const WebURL& url)
{
    QStringList fragments;
    for (const QString& part : {url.text(), url.host(), url.path()}) {
        const QString fragment = part.toLower();
        // Every title contains the empty text, and a lone "/" would match any title with a slash;
        // either would make the comparison useless.
        if (!fragment.isEmpty() && fragment != QLatin1String("/"))
            fragments.append(fragment);
    }
    return fragments;
}

bool titleMentions(const SafariTarget& target, const QStringList& fragments)
{
    const QString title = target.title.toLower();
    for (const QString& fragment : fragments) {
        if (title.contains(fragment))
            return true;
    }
    return false;
}

SafariTargetDecision choose(const QList<SafariTarget>& candidates, const std::optional<WebURL>& requestedURL)
{
    // A single candidate is taken even if its title does not mention the address.
    if (candidates.size() == 1)
        return SafariTargetDecision::attach(candidates.first());
    if (!requestedURL)
        return SafariTargetDecision::ambiguous(candidates);

    const QStringList fragments = addressFragments(*requestedURL);
    QList<SafariTarget> matches;
    for (const SafariTarget& candidate : candidates) {
        if (titleMentions(candidate, fragments))
            matches.append(candidate);
    }
    // With no match or several, all candidates are offered, not just the matching ones.
    if (matches.size() == 1)
        return SafariTargetDecision::attach(matches.first());
    return SafariTargetDecision::ambiguous(candidates);
}

} // namespace

SafariTargetDecision decide(const QList<SafariTarget>& previous, const QList<SafariTarget>& current,
                            const std::optional<WebURL>& requestedURL)
{
    if (current.isEmpty())
        return SafariTargetDecision::none();
    // Without earlier pages there is nothing to compare with, so every current page is a
    // candidate.
    if (previous.isEmpty())
        return choose(current, requestedURL);

    QSet<QString> knownIds;
    for (const SafariTarget& target : previous)
        knownIds.insert(target.id);
    QList<SafariTarget> fresh;
    for (const SafariTarget& target : current) {
        if (!knownIds.contains(target.id))
            fresh.append(target);
    }
    // Going from pages A and B to A and C brings a new id but no growth, and gives none. Growth
    // without a new id, as with a repeated known one, must stop here too, or choose would report
    // an ambiguity without candidates.
    if (previous.size() >= current.size() || fresh.isEmpty())
        return SafariTargetDecision::none();
    return choose(fresh, requestedURL);
}

} // namespace SafariTargetSelector
} // namespace sandlark
