/*
 * Gives each new query a generation number and a task that pauses, searches and publishes only
 * while its number is the current one. Clearing raises the number as well, which turns away
 * answers that cancellation came too late to stop.
 */
#include "app/LocationSearchCompleter.h"

#include "core/Error.h"

namespace sandlark {

LocationSearchCompleter::LocationSearchCompleter(PlaceSearch& search, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_search(search), m_scheduler(scheduler)
{
}

LocationSearchCompleter::~LocationSearchCompleter() = default;

void LocationSearchCompleter::update(const QString& query)
{
    const QString fragment = query.trimmed();
    if (fragment.isEmpty()) {
        clear();
        return;
    }
    // Only the trimmed text counts: going from "Par" to "Par " neither restarts the pause nor
    // searches again.
    if (fragment == m_queryFragment)
        return;
    m_queryFragment = fragment;
    m_running.cancel();
    m_running = m_scope.spawn(search(fragment, ++m_generation));
}

void LocationSearchCompleter::clear()
{
    ++m_generation;
    m_running.cancel();
    m_queryFragment.clear();
    setResults({});
}

Task<void> LocationSearchCompleter::search(QString fragment, quint64 generation)
{
    // A newer query or a clear cancels this one: during the pause it then ends before searching.
    co_await sandlark::sleep(m_scheduler, typingPause);
    const bool superseded = co_await isCancelled();
    if (superseded || generation != m_generation)
        co_return;
    QList<PlaceCompletion> found;
    try {
        found = co_await m_search.completions(fragment);
    } catch (const Error&) {
        // A failure still passes the generation check below, so an old query that fails late
        // cannot empty newer suggestions.
        found.clear();
    }
    if (generation == m_generation)
        setResults(std::move(found));
}

void LocationSearchCompleter::setResults(QList<PlaceCompletion> results)
{
    if (results == m_results)
        return;
    m_results = std::move(results);
    Q_EMIT resultsChanged();
}

} // namespace sandlark
