/*
 * Settles which page to inspect by comparing patterns with page titles. apply() passes the
 * candidates of an ambiguous decision to pick(), which tries the rules in order through matches().
 * Nothing is kept between calls.
 */
#include "core/PageRule.h"

#include <QRegularExpression>

namespace sandlark::PageRules {

namespace {

QString withoutScheme(const QString& text)
{
    const qsizetype separator = text.indexOf(QLatin1String("://"));
    // Needs at least one character before "://", so text that begins with it is left whole.
    return separator > 0 ? text.mid(separator + 3) : text;
}

bool patternMatches(const QString& pattern, const QString& text)
{
    // An empty pattern would otherwise be a prefix of every title.
    if (pattern.isEmpty())
        return false;
    if (!pattern.contains(QLatin1Char('*')))
        return text.startsWith(pattern, Qt::CaseInsensitive);
    // Only `*` is special: `?` and `[` are common in addresses. (Qt's wildcards stop `*` at a slash.)
    QStringList parts = pattern.split(QLatin1Char('*'));
    for (QString& part : parts)
        part = QRegularExpression::escape(part);
    // Anchoring makes a pattern with `*` cover the whole title: "a*b" becomes "a.*b" and does not
    // match "a1bc", whereas plain "a" matches it as a prefix.
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(parts.join(QLatin1String(".*"))),
                                      QRegularExpression::CaseInsensitiveOption |
                                          QRegularExpression::DotMatchesEverythingOption);
    return anchored.match(text).hasMatch();
}

// "localhost:5173/*" also covers the site's root shown as "localhost:5173".
bool patternOrRootMatches(const QString& pattern, const QString& text)
{
    if (patternMatches(pattern, text))
        return true;
    return pattern.endsWith(QLatin1String("/*")) && text.compare(pattern.chopped(2), Qt::CaseInsensitive) == 0;
}

} // namespace

bool matches(const PageRule& rule, const SafariTarget& target)
{
    const QString pattern = rule.pattern.trimmed();
    if (patternOrRootMatches(pattern, target.title))
        return true;
    const QString bare = withoutScheme(pattern);
    // Without a scheme both texts are equal, and a second comparison could not differ.
    return bare != pattern && patternOrRootMatches(bare, target.title);
}

std::optional<SafariTarget> pick(const QList<PageRule>& rules, const QList<SafariTarget>& candidates)
{
    for (const PageRule& rule : rules) {
        QList<SafariTarget> matched;
        for (const SafariTarget& candidate : candidates) {
            if (matches(rule, candidate))
                matched.append(candidate);
        }
        if (matched.size() == 1)
            return matched.first();
        // Several matches end the search: if the first rule fits two pages, a later rule that fits
        // just one is not tried.
        if (!matched.isEmpty())
            return std::nullopt;
    }
    return std::nullopt;
}

SafariTargetDecision apply(const QList<PageRule>& rules, const SafariTargetDecision& decision)
{
    if (decision.kind() != SafariTargetDecision::Kind::ambiguous)
        return decision;
    // With no single pick the decision stays ambiguous.
    if (auto target = pick(rules, decision.candidates()))
        return SafariTargetDecision::attach(std::move(*target));
    return decision;
}

PageRule remembering(const SafariTarget& target)
{
    // A `*` in a title would read as a wildcard; it still matches the title itself.
    return PageRule{target.title};
}

} // namespace sandlark::PageRules
