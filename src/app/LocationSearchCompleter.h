#pragma once

#include "core/Async.h"
#include "platform/PlaceSearch.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>

namespace sandlark {

// Turns the text the user types into place suggestions, as the user types.
//
// A non-blank query is searched once the typing pauses for typingPause: a query superseded within that
// moment is dropped before it runs, so a burst of keys makes one search. Only the answer to the latest
// query is shown, so a slow answer to an older query never replaces a newer one. A blank query, or a
// failing search, empties the suggestions (no message). UI thread only.
class LocationSearchCompleter : public QObject {
    Q_OBJECT

public:
    static constexpr auto typingPause = std::chrono::milliseconds(70);

    LocationSearchCompleter(PlaceSearch& search, Scheduler& scheduler, QObject* parent = nullptr);
    ~LocationSearchCompleter() override;

    const QList<PlaceCompletion>& results() const { return m_results; }
    // The trimmed text of the latest query; empty after a blank query or clear().
    const QString& queryFragment() const { return m_queryFragment; }

    void update(const QString& query);
    // Empties the suggestions and the query at once (as when the user picks a suggestion); an answer
    // still on its way is dropped.
    void clear();

Q_SIGNALS:
    void resultsChanged();

private:
    Task<void> search(QString fragment, quint64 generation);
    void setResults(QList<PlaceCompletion> results);

    PlaceSearch& m_search;
    Scheduler& m_scheduler;
    QList<PlaceCompletion> m_results;
    QString m_queryFragment;
    quint64 m_generation = 0;
    TaskHandle m_running;
    // Last: the search frames die before the members they use.
    TaskScope m_scope;
};

} // namespace sandlark
