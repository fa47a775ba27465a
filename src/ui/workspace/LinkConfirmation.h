#pragma once

#include "control/WorkspaceLink.h"

#include <QMessageBox>

namespace sandlark {

// The question a sandlark:// link raises before anything starts: it names the address and the device
// the link asks for (as plain text: a link comes from anywhere, with its control and direction
// characters shown as U+FFFD, as the terminal shows them) and offers "Start Workspace" or "Cancel".
class LinkConfirmation final : public QMessageBox {
    Q_OBJECT

public:
    // `address` is the normalized address, `device` the device's display name (or what the link said).
    LinkConfirmation(const QString& address, const QString& device, QWidget* parent = nullptr);

    QAbstractButton* startButton() const { return m_start; }
    QAbstractButton* cancelButton() const { return m_cancel; }

private:
    QAbstractButton* m_start;
    QAbstractButton* m_cancel;
};

} // namespace sandlark
