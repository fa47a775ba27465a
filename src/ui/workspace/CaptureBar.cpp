/*
 * Lays out the capture strip once and afterwards only refreshes it. Each `changed` signal from
 * `WorkspaceCapture` leads to `render`, which reads the whole state again; during a recording
 * `renderElapsed` also re-arms a one-second timer for itself. The buttons hold no logic: they show
 * the actions of `CaptureCommands`, so their text and enabled state follow those actions.
 */
#include "ui/workspace/CaptureBar.h"

#include "app/WorkspaceCapture.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/workspace/CaptureCommands.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace sandlark {

// Whole seconds, rounded down. For 3723 seconds `clock` is "2:03"; it is padded to "02:03" and the
// hour put in front, giving "1:02:03". Below an hour the minutes stay unpadded, as in "0:07".
QString elapsedText(Scheduler::Duration elapsed)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    const QString clock = QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return clock;
    return QStringLiteral("%1:%2").arg(seconds / 3600).arg(clock.rightJustified(5, QLatin1Char('0')));
}

CaptureBar::CaptureBar(WorkspaceCapture& capture, CaptureCommands& commands, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), m_capture(capture), m_scheduler(scheduler)
{
    setObjectName(QStringLiteral("captureBar"));
    // Three short rows, so that the bar never makes the window wider than a tiled control column.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    auto* commandsRow = new QHBoxLayout;
    commandsRow->addWidget(addButton(commands.screenshotAction(), QStringLiteral("screenshotButton"), true));
    commandsRow->addWidget(addButton(commands.recordAction(), QStringLiteral("recordButton"), true));
    m_indicator = new QLabel(this);
    m_indicator->setObjectName(QStringLiteral("recordingIndicator"));
    m_indicator->setTextFormat(Qt::PlainText);
    m_indicator->setStyleSheet(QStringLiteral("color: #d70015; font-weight: 600;"));
    commandsRow->addWidget(m_indicator);
    commandsRow->addStretch();
    layout->addLayout(commandsRow);

    // A container of its own, so that `render` can hide the thumbnail, name and buttons together
    // while there is no capture.
    m_lastCapture = new QWidget(this);
    m_lastCapture->setObjectName(QStringLiteral("lastCapture"));
    auto* last = new QHBoxLayout(m_lastCapture);
    last->setContentsMargins(0, 0, 0, 0);
    m_thumbnail = new QLabel(m_lastCapture);
    m_thumbnail->setObjectName(QStringLiteral("lastCaptureThumbnail"));
    m_thumbnail->setFixedHeight(thumbnailHeight);
    m_thumbnail->setTextFormat(Qt::PlainText);
    last->addWidget(m_thumbnail);
    auto* column = new QVBoxLayout;
    m_name = new ElidedLabel(QString(), m_lastCapture);
    m_name->setObjectName(QStringLiteral("lastCaptureName"));
    // Eliding in the middle keeps both the start of the file name and its extension readable.
    m_name->setElideMode(Qt::ElideMiddle);
    column->addWidget(m_name);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton(commands.revealAction(), QStringLiteral("revealCaptureButton"), false));
    buttons->addWidget(addButton(commands.copyCaptureAction(), QStringLiteral("copyCaptureButton"), false));
    buttons->addWidget(addButton(commands.copyDetailsAction(), QStringLiteral("copyDetailsButton"), false));
    buttons->addStretch();
    column->addLayout(buttons);
    // The stretch gives the name and buttons the width that the thumbnail leaves over.
    last->addLayout(column, 1);
    layout->addWidget(m_lastCapture);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("captureStatus"));
    // Plain text, so that a message containing markup characters is shown as written.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    connect(&m_capture, &WorkspaceCapture::changed, this, &CaptureBar::render);
    // The signal reports later changes only; this call sets the first state, and needs all the
    // widgets above to exist.
    render();
}

// The default action supplies text, icon, tooltip, enabled state and the click itself. The button
// shows the action's icon text, such as "Screenshot", rather than the longer menu text.
QToolButton* CaptureBar::addButton(QAction* action, const QString& objectName, bool textBesideIcon)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setDefaultAction(action);
    button->setToolButtonStyle(textBesideIcon ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
    return button;
}

void CaptureBar::render()
{
    renderElapsed();
    const std::optional<WorkspaceCapture::Capture>& capture = m_capture.lastCapture();
    m_lastCapture->setVisible(capture.has_value());
    // `render` runs on every change, so the picture is loaded and scaled only when the path
    // differs from the one shown.
    if (capture && capture->path != m_thumbnailPath) {
        m_thumbnailPath = capture->path;
        const QPixmap picture(capture->path);
        // A file that does not load as an image, as with a video, gives a null pixmap and gets a
        // text label instead.
        if (picture.isNull()) {
            m_thumbnail->setPixmap({});
            m_thumbnail->setText(QStringLiteral("\u25B6 Video"));
        } else {
            m_thumbnail->setPixmap(picture.scaledToHeight(thumbnailHeight, Qt::SmoothTransformation));
        }
        m_thumbnail->setToolTip(capture->path);
        m_name->setText(capture->facts.file);
    }
    m_status->setText(m_capture.statusMessage());
    m_status->setStyleSheet(m_capture.statusIsFailure() ? QStringLiteral("color: #d70015;") : QString());
    // A saved capture shows its name beside the thumbnail already; a failure or a recording is told here.
    m_status->setVisible(!m_capture.statusMessage().isEmpty() &&
                         (m_capture.statusIsFailure() || m_capture.isRecording() || !capture));
}

// Called both by `render` and by its own timer. While recording, each call stores a new
// registration in `m_tick` in place of the last, so the bar holds one at a time; the first call
// after the recording ends clears it and schedules nothing more.
void CaptureBar::renderElapsed()
{
    if (!m_capture.isRecording()) {
        m_tick = {};
        m_indicator->hide();
        return;
    }
    const Scheduler::Duration limit = m_capture.settings().recordingLimit;
    m_indicator->setText(QStringLiteral("\u25CF REC %1").arg(elapsedText(m_capture.recordingElapsed())));
    m_indicator->setToolTip(QStringLiteral("Stops by itself after %1").arg(elapsedText(limit)));
    m_indicator->show();
    m_tick = m_scheduler.after(std::chrono::seconds(1), [this] { renderElapsed(); });
}

} // namespace sandlark
