/*
 * Sets up the message box that asks before a link starts a workspace, showing the address and
 * device it was given.
 */
#include "ui/LinkConfirmation.h"

#include <QPushButton>

namespace sandlark {

LinkConfirmation::LinkConfirmation(const QString& address, const QString& device, QWidget* parent) : QMessageBox(parent)
{
    setObjectName(QStringLiteral("linkConfirmation"));
    setWindowTitle(QStringLiteral("Start from a Link"));
    setIcon(QMessageBox::Question);
    setTextFormat(Qt::PlainText);
    setText(QStringLiteral("A link asks Sandlark to start a workspace."));
    setInformativeText(QStringLiteral("Address: %1\nDevice: %2\n\nStart it only if you opened this link yourself.")
                           .arg(address, device));
    m_start = addButton(QStringLiteral("Start Workspace"), QMessageBox::AcceptRole);
    m_start->setObjectName(QStringLiteral("linkStartButton"));
    m_cancel = addButton(QMessageBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("linkCancelButton"));
    // Return and Escape both cancel, so starting takes a deliberate choice.
    setDefaultButton(qobject_cast<QPushButton*>(m_cancel));
    setEscapeButton(m_cancel);
    // Closing deletes the box, so it must be created with new and not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace sandlark
