#pragma once

#include "core/Scheduler.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace sandlark {

class CaptureCommands;
class ElidedLabel;
class WorkspaceCapture;

// The window's capture strip: the screenshot and record buttons, the recording indicator with the time
// recorded so far, and the last capture as a thumbnail with its name, Show in Folder, Copy and Copy Details.
// A capture that failed says why beside them. The elapsed time is renewed every second on the scheduler.
class CaptureBar final : public QWidget {
    Q_OBJECT

public:
    CaptureBar(WorkspaceCapture& capture, CaptureCommands& commands, Scheduler& scheduler, QWidget* parent = nullptr);

    static constexpr int thumbnailHeight = 44;

private:
    void render();
    void renderElapsed();
    QToolButton* addButton(QAction* action, const QString& objectName, bool textBesideIcon);

    WorkspaceCapture& m_capture;
    Scheduler& m_scheduler;
    QLabel* m_indicator = nullptr;
    QLabel* m_thumbnail = nullptr;
    ElidedLabel* m_name = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_lastCapture = nullptr;
    QString m_thumbnailPath;
    TimerRegistration m_tick;
};

// "0:07", "12:00", "1:02:03".
QString elapsedText(Scheduler::Duration elapsed);

} // namespace sandlark
