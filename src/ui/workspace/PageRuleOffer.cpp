/*
 * Asks in a small inline row whether a page should be remembered for a project, and stays hidden
 * while there is nothing to ask. offer stores the target and shows the question; either button
 * ends in withdraw, which forgets the target and hides the row.
 */
#include "ui/workspace/PageRuleOffer.h"

#include "ui/widgets/ControlStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sandlark {

PageRuleOffer::PageRuleOffer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageRuleOffer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_question = new QLabel(this);
    m_question->setObjectName(QStringLiteral("pageRuleQuestion"));
    m_question->setTextFormat(Qt::PlainText);
    m_question->setWordWrap(true);
    layout->addWidget(m_question);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* dismiss =
        ControlStyles::borderedButton(QStringLiteral("Not Now"), QString(), QStringLiteral("pageRuleDismiss"), this);
    QPushButton* keep =
        ControlStyles::borderedButton(QStringLiteral("Remember"), QString(), QStringLiteral("pageRuleRemember"), this);
    buttons->addWidget(dismiss);
    buttons->addWidget(keep);
    layout->addLayout(buttons);
    connect(dismiss, &QPushButton::clicked, this, &PageRuleOffer::withdraw);
    connect(keep, &QPushButton::clicked, this, [this] {
        if (m_target && m_remember)
            m_remember(*m_target);
        // Comes after the callback, because withdraw empties the optional whose content the
        // callback is given.
        withdraw();
    });
    setVisible(false);
}

void PageRuleOffer::offer(const SafariTarget& target, const QString& projectName)
{
    // With no callback to receive the answer, the question would be pointless, so the row stays as
    // it is.
    if (!m_remember)
        return;
    // A second offer replaces an unanswered one, so Remember applies to the page named in the
    // question.
    m_target = target;
    m_question->setText(QStringLiteral("Inspect \u201c%1\u201d without asking when several pages appear in the "
                                       "project \u201c%2\u201d?")
                            .arg(target.title, projectName));
    setVisible(true);
}

void PageRuleOffer::withdraw()
{
    m_target.reset();
    setVisible(false);
}

} // namespace sandlark
