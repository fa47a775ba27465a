#pragma once

#include "control/ControlCommandHandler.h"
#include "control/ControlServer.h"
#include "control/WorkspaceLink.h"
#include "core/Async.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

namespace sandlark {

class Composition;
class LinkConfirmation;
}
class QMessageBox;
namespace sandlark {

// The window's side of the command line and of sandlark:// links: the command handler over the
// composition's coordinator, the control server, and the question a link raises before it starts.
// Links arrive from the system (registered as the handler of the scheme; on macOS the bundle declares
// it) or from a second launch with a link as its argument.
class RemoteControl final : public QObject {
    Q_OBJECT

public:
    // The composition (with its window) must outlive this object.
    explicit RemoteControl(Composition& composition, QObject* parent = nullptr);
    ~RemoteControl() override;

    // Starts serving commands at `socketPath`; false with errorString() when it cannot.
    bool listen(const QString& socketPath);
    QString errorString() const { return m_server.errorString(); }

    ControlCommandHandler& handler() { return m_handler; }
    // The open question of the last link, if it is still open.
    LinkConfirmation* confirmation() const { return m_confirmation; }

    // Shows the question (or why the link cannot be used) in the window.
    void confirmLink(const WorkspaceLink& link);

public Q_SLOTS:
    // The scheme's handler: the system opens sandlark:// links with it.
    void openUrl(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refuse(const QString& status, const std::optional<QString>& recovery);
    // One question or refusal at a time: a link that comes while one is open is set aside and counted,
    // and once it closes one box tells how many were.
    bool setAsideWhileOneIsOpen();
    void show(QMessageBox* dialog);
    void dialogClosed();
    static Task<void> startFromLink(RemoteControl* control, ControlRequest request);

    Composition& m_composition;
    ControlCommandHandler m_handler;
    ControlServer m_server;
    QPointer<LinkConfirmation> m_confirmation;
    QPointer<QMessageBox> m_dialog;
    int m_setAside = 0;
    // Last: its frames use the handler.
    TaskScope m_scope;
};

} // namespace sandlark
