/*
 * Owns the capture actions shared by the menu and the capture bar. A triggered action calls
 * `WorkspaceCapture` or changes its settings; its `changed` signal then leads to `render`, which
 * brings titles, icons, check marks and enabled states in line. The actions therefore mirror that
 * object's state and keep none of their own. A settings change copies the current settings, alters
 * one field and sets the whole back, so the other fields survive.
 */
#include "ui/workspace/CaptureCommands.h"

#include "app/WorkspaceCapture.h"
#include "platform/ApplicationServices.h"
#include "ui/widgets/SymbolIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace sandlark {

namespace {

// In minutes; the constructor makes one checkable action from each, in this order.
constexpr int limitChoicesMinutes[] = {1, 2, 5, 10, 30};

} // namespace

// Shared by the constructor and `render`, so the first title and the later ones agree.
QString recordActionTitle(bool isRecording)
{
    return isRecording ? QStringLiteral("Stop Recording") : QStringLiteral("Start Recording");
}

CaptureCommands::CaptureCommands(WorkspaceCapture& capture, ApplicationServices& opener, QObject* parent)
    : QObject(parent), m_capture(capture), m_opener(opener)
{
    setObjectName(QStringLiteral("captureCommands"));
    m_screenshot = makeAction(QStringLiteral("Take Screenshot"), QStringLiteral("takeScreenshotAction"));
    m_screenshot->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_screenshot->setIcon(SymbolIcons::icon(QStringLiteral("camera.fill")));
    // The icon text is the short form that tool buttons show; menus keep the full text.
    m_screenshot->setIconText(QStringLiteral("Screenshot"));
    m_screenshot->setToolTip(QStringLiteral("Save a screenshot of the device, with its facts, and copy it"));
    connect(m_screenshot, &QAction::triggered, &m_capture, &WorkspaceCapture::requestScreenshot);

    m_record = makeAction(recordActionTitle(false), QStringLiteral("recordScreenAction"));
    m_record->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    m_record->setIcon(SymbolIcons::icon(QStringLiteral("record.circle")));
    connect(m_record, &QAction::triggered, &m_capture, &WorkspaceCapture::requestToggleRecording);

    m_copyCapture = makeAction(QStringLiteral("Copy Last Capture"), QStringLiteral("copyCaptureAction"));
    m_copyCapture->setIconText(QStringLiteral("Copy"));
    connect(m_copyCapture, &QAction::triggered, &m_capture, &WorkspaceCapture::copyLastCapture);
    m_copyDetails = makeAction(QStringLiteral("Copy Details"), QStringLiteral("copyCaptureDetailsAction"));
    m_copyDetails->setToolTip(QStringLiteral("Copy the capture's facts as Markdown for a bug report"));
    connect(m_copyDetails, &QAction::triggered, &m_capture, &WorkspaceCapture::copyDetails);
#if defined(Q_OS_MACOS)
    m_reveal = makeAction(QStringLiteral("Show in Finder"), QStringLiteral("revealCaptureAction"));
#else
    m_reveal = makeAction(QStringLiteral("Show in Folder"), QStringLiteral("revealCaptureAction"));
#endif
    m_reveal->setIconText(QStringLiteral("Show"));
    connect(m_reveal, &QAction::triggered, this, &CaptureCommands::reveal);

    m_cleanStatusBar =
        makeAction(QStringLiteral("Clean Status Bar in Screenshots"), QStringLiteral("cleanStatusBarAction"));
    m_cleanStatusBar->setCheckable(true);
    m_cleanStatusBar->setToolTip(QStringLiteral("9:41, full signal and a full battery while the screenshot is taken"));
    // `toggled` fires for a click and also when `render` calls `setChecked`. The comparison ends
    // the second case: the settings already hold that value, so they are not set again and no loop
    // of change and render starts.
    connect(m_cleanStatusBar, &QAction::toggled, this, [this](bool clean) {
        CaptureSettings settings = m_capture.settings();
        if (settings.cleanStatusBar == clean)
            return;
        settings.cleanStatusBar = clean;
        m_capture.setSettings(settings);
    });
    m_chooseFolder = makeAction(QStringLiteral("Choose Capture Folder…"), QStringLiteral("chooseCaptureFolderAction"));
    connect(m_chooseFolder, &QAction::triggered, this, &CaptureCommands::chooseFolder);

    // An action group is exclusive by default, so choosing one limit unchecks the previous one.
    m_limits = new QActionGroup(this);
    for (const int minutes : limitChoicesMinutes) {
        QAction* choice = m_limits->addAction(minutes == 1 ? QStringLiteral("1 Minute")
                                                           : QStringLiteral("%1 Minutes").arg(minutes));
        choice->setObjectName(QStringLiteral("recordingLimit%1Action").arg(minutes));
        choice->setCheckable(true);
        // Kept in seconds for the comparison in `render`: the 5-minute choice holds 300.
        choice->setData(minutes * 60);
        // `triggered` comes from the user only, not from `setChecked`, so the update in `render`
        // cannot set the limit again.
        connect(choice, &QAction::triggered, this, [this, minutes] {
            CaptureSettings settings = m_capture.settings();
            settings.recordingLimit = std::chrono::minutes(minutes);
            m_capture.setSettings(settings);
        });
    }

    // Comes last because `render` touches the actions and the limit group, which must all have
    // been created.
    connect(&m_capture, &WorkspaceCapture::changed, this, &CaptureCommands::render);
    render();
}

// Parented to this object, which deletes the action; menus and buttons only refer to it.
QAction* CaptureCommands::makeAction(const QString& text, const QString& objectName)
{
    auto* action = new QAction(text, this);
    action->setObjectName(objectName);
    return action;
}

QList<QAction*> CaptureCommands::recordingLimitActions() const
{
    return m_limits->actions();
}

// The menu bar owns the new menu, which goes in front of `before`, or at the end when `before` is
// null.
void CaptureCommands::install(QMenuBar& menuBar, QAction* before)
{
    auto* menu = new QMenu(QStringLiteral("&Capture"), &menuBar);
    menuBar.insertMenu(before, menu);
    menu->setObjectName(QStringLiteral("captureMenu"));
    menu->addAction(m_screenshot);
    menu->addAction(m_record);
    menu->addSeparator();
    menu->addAction(m_copyCapture);
    menu->addAction(m_copyDetails);
    menu->addAction(m_reveal);
    menu->addSeparator();
    menu->addAction(m_cleanStatusBar);
    menu->addAction(m_chooseFolder);
    QMenu* limits = menu->addMenu(QStringLiteral("Recording Limit"));
    limits->setObjectName(QStringLiteral("recordingLimitMenu"));
    limits->addActions(m_limits->actions());
}

void CaptureCommands::render()
{
    const bool recording = m_capture.isRecording();
    // Only the screenshot action is blocked while a screenshot is being taken. The record action
    // stays enabled throughout, since the same action also stops a recording.
    m_screenshot->setEnabled(!m_capture.isTakingScreenshot());
    m_record->setText(recordActionTitle(recording));
    m_record->setIconText(recording ? QStringLiteral("Stop") : QStringLiteral("Record"));
    m_record->setIcon(SymbolIcons::icon(recording ? QStringLiteral("stop.fill") : QStringLiteral("record.circle")));
    m_record->setToolTip(recording ? QStringLiteral("Stop the recording and save it")
                                   : QStringLiteral("Record the device's screen (it stops by itself at the limit)"));
    const bool hasCapture = m_capture.lastCapture().has_value();
    m_copyCapture->setEnabled(hasCapture);
    m_copyDetails->setEnabled(hasCapture);
    const CaptureSettings& settings = m_capture.settings();
    m_cleanStatusBar->setChecked(settings.cleanStatusBar);
    // A limit that matches none of the choices leaves them all unchecked.
    for (QAction* choice : m_limits->actions())
        choice->setChecked(choice->data().toInt() == settings.recordingLimit.count());
}

// Opens the folder that holds the last capture: for "/a/b/shot.png" that is "/a/b", even if
// another capture folder has been chosen since. Before the first capture it opens the folder from
// the settings.
void CaptureCommands::reveal()
{
    const QString folder =
        m_capture.lastCapture() ? QFileInfo(m_capture.lastCapture()->path).path() : m_capture.settings().folder;
    m_opener.openAddress(QUrl::fromLocalFile(folder));
}

void CaptureCommands::chooseFolder()
{
    // Not modal for the application: the dialog answers through its signal, with no event loop of its own.
    auto* dialog = new QFileDialog(nullptr, QStringLiteral("Capture Folder"), m_capture.settings().folder);
    dialog->setObjectName(QStringLiteral("captureFolderDialog"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // The dialog has no parent to delete it, so it deletes itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // `fileSelected` is not emitted on cancel, so the settings then stay as they were. With `this`
    // as context the connection ends if this object is destroyed while the dialog is still open.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& folder) {
        if (folder.isEmpty())
            return;
        CaptureSettings settings = m_capture.settings();
        settings.folder = folder;
        m_capture.setSettings(settings);
    });
    // Returns at once; the choice arrives later in the handler above, which reads the settings
    // afresh at that moment rather than those from when the dialog opened.
    dialog->open();
}

} // namespace sandlark
