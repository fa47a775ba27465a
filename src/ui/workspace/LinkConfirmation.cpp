#include "ui/workspace/LinkConfirmation.h"

#include "control/TerminalText.h"

#include <QPushButton>

namespace sandlark {

namespace {

// An address cannot wrap: a longer one is cut in the middle (its host and its end stay) and shown whole
// under "Show Details…", so the question keeps a readable width.
constexpr qsizetype shownCharacters = 80;

QString shortened(const QString& text)
{
    if (text.size() <= shownCharacters)
        return text;
    const qsizetype half = (shownCharacters - 1) / 2;
    return text.left(half) + QChar(0x2026) + text.right(half);
}

} // namespace

LinkConfirmation::LinkConfirmation(const QString& linkAddress, const QString& linkDevice, QWidget* parent)
    : QMessageBox(parent)
{
    // Control and direction characters made visible: an override would make ".../\u202Egpj.exe" read
    // as ".../exe.jpg".
    const QString address = TerminalText::plain(linkAddress);
    const QString device = TerminalText::plain(linkDevice);
    setObjectName(QStringLiteral("linkConfirmation"));
    setWindowTitle(QStringLiteral("Start from a Link"));
    setIcon(QMessageBox::Question);
    setTextFormat(Qt::PlainText);
    setText(QStringLiteral("A link asks Sandlark to start a workspace."));
    setInformativeText(QStringLiteral("Address: %1\nDevice: %2\n\nStart it only if you opened this link yourself.")
                           .arg(shortened(address), shortened(device)));
    if (address.size() > shownCharacters || device.size() > shownCharacters)
        setDetailedText(QStringLiteral("Address: %1\n\nDevice: %2").arg(address, device));
    m_start = addButton(QStringLiteral("Start Workspace"), QMessageBox::AcceptRole);
    m_start->setObjectName(QStringLiteral("linkStartButton"));
    m_cancel = addButton(QMessageBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("linkCancelButton"));
    setDefaultButton(qobject_cast<QPushButton*>(m_cancel));
    setEscapeButton(m_cancel);
    setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace sandlark
