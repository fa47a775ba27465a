#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace sandlark {

// The answers of a search that refines them, as MapKit's completer does: it answers a query once or more,
// each answer replacing the one before, and a query it has nothing for it never answers. It does not answer
// the same text twice either. One query waits at a time; UI thread only.
//
// A new query ends the one still waiting with no answer. Asked for the text whose answers it has, it gives
// the latest of them at once, and the search need not be asked again.
template <typename Answer> class RefinedAnswers {
public:
    // None: the query ended without an answer.
    using Handler = std::function<void(std::optional<Answer>)>;

    // Whether the search must be given the query (false when it was answered from what is known).
    bool ask(const QString& query, Handler handler)
    {
        endWaiting();
        if (m_latest && query == m_query) {
            handler(m_latest);
            return false;
        }
        m_query = query;
        m_latest.reset();
        m_waiting = std::move(handler);
        return true;
    }

    // An answer for the query last given to the search. A failure goes to the query waiting but is not
    // kept, so that asking again asks the search again.
    void answer(Answer answer, bool isFailure = false)
    {
        if (!isFailure)
            m_latest = answer;
        if (Handler waiting = std::exchange(m_waiting, nullptr))
            waiting(std::move(answer));
    }

    // Ends the query waiting, if any, with no answer.
    void endWaiting()
    {
        if (Handler waiting = std::exchange(m_waiting, nullptr))
            waiting(std::nullopt);
    }

    bool isWaiting() const { return static_cast<bool>(m_waiting); }

private:
    QString m_query;
    std::optional<Answer> m_latest;
    Handler m_waiting;
};

} // namespace sandlark
