#pragma once

#include "core/SafariTarget.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace sandlark {

// After the user chose the page to inspect by hand: offers to remember that choice as a rule of the
// project, so that the page is inspected without asking the next time several pages appear.
class PageRuleOffer final : public QWidget {
    Q_OBJECT

public:
    // Keeps the rule; false when it could not be kept (the project is gone).
    using Remember = std::function<bool(const SafariTarget& target)>;

    explicit PageRuleOffer(QWidget* parent = nullptr);

    // Without a way to keep rules, nothing is offered.
    void setRemember(Remember remember) { m_remember = std::move(remember); }
    void offer(const SafariTarget& target, const QString& projectName);
    void withdraw();
    const std::optional<SafariTarget>& offered() const { return m_target; }

private:
    Remember m_remember;
    std::optional<SafariTarget> m_target;
    QLabel* m_question = nullptr;
};

} // namespace sandlark
