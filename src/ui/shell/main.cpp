#include "app/AppIdentity.h"
#include "app/BuildBundleInfo.h"
#include "app/WorkspaceCoordinator.h"
#include "control/ControlSocketPath.h"
#include "control/InstanceLock.h"
#include "control/OpenFileLimit.h"
#include "control/CommandLine.h"
#include "control/CommandSession.h"
#include "control/EarlyAnswer.h"
#include "control/InterruptSignal.h"
#include "ui/shell/Composition.h"
#include "ui/shell/DiagnoseCommand.h"
#include "ui/shell/HeadlessCommands.h"
#include "ui/workspace/LinkConfirmation.h"
#include "ui/shell/RemoteControl.h"
#include "ui/shell/SimulatedDesktopWindows.h"
#include "ui/widgets/SymbolIcons.h"
#include "control/WindowLaunch.h"
#include "ui/shell/WindowScreenshot.h"
#include "ui/workspace/WorkspaceView.h"
#include "ui/workspace/WorkspaceWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

using namespace sandlark;

namespace {

void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Sandlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Sandlark"));
}

// A command (or a second launch handing its link or its wish for the window to the first one): needs
// no display.
int runCommand(int argc, char** argv, const CommandLine& line, const QString& socketPath)
{
    QCoreApplication application(argc, argv);
    nameApplication();
    QTextStream out(stdout);
    QTextStream err(stderr);
    CommandSession::Environment environment;
    environment.socketPath = socketPath;
    environment.launchInstance = [&line] {
        // The program itself, also when it was called through a link on the PATH.
        return openWindow(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath(),
                          line.windowArguments());
    };
    environment.progressStyle = ProgressLines::styleFor(fileno(stdout), fileno(stderr), &environment.terminalWidth);
    environment.runHeadless = [options = line.launch](ControlRequest request,
                                                      ControlCommandHandler::Progress progress) {
        return runWithoutWindow(options, std::move(request), std::move(progress));
    };
    CommandSession session(line, environment, out, err);
    QObject::connect(&session, &CommandSession::finished, &application,
                     [](int exitCode) { QCoreApplication::exit(exitCode); });
    InterruptSignal interrupt;
    QObject::connect(&interrupt, &InterruptSignal::interrupted, &session, &CommandSession::interrupt);
    QTimer::singleShot(0, &session, &CommandSession::run);
    return QCoreApplication::exec();
}

// A workspace of two phones and another device (the first listed; else the first three devices), started on a page
// once the first look at the Mac ended; ready once it runs (or failed) and the stand-in windows had time to
// follow the tiling in the state file.
std::function<bool()> workspaceReady(WorkspaceView& view, WorkspaceCoordinator& coordinator)
{
    return [&view, &coordinator, started = false, settledPolls = 0]() mutable {
        if (!view.firstAppearanceTask() || !view.firstAppearanceTask()->isDone())
            return false;
        if (!started) {
            started = true;
            QStringList phones;
            QStringList others;
            for (const SimulatorDevice& device : coordinator.devices())
                (device.name.startsWith(QLatin1String("iPhone")) ? phones : others) << device.udid;
            const QStringList devices = phones.size() >= 2 && !others.isEmpty()
                                            ? phones.mid(0, 2) + others.mid(0, 1)
                                            : (phones + others).mid(0, 3);
            coordinator.setWorkspaceDeviceIDs(devices);
            coordinator.setUrlInput(QStringLiteral("https://example.com/"));
            coordinator.requestStartWorkspace();
            return false;
        }
        const WorkspacePhase phase = coordinator.phase();
        if (phase != WorkspacePhase::running && phase != WorkspacePhase::failed)
            return false;
        return ++settledPolls * WindowScreenshot::pollMilliseconds > 4 * SimulatedDesktopWindows::pollMilliseconds;
    };
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine line = CommandLine::parse(programArguments(argc, argv));
    const BuildBundleInfo bundle;
    if (const std::optional<int> status =
            answerWithoutApplication(line, AppIdentity(bundle, AppIdentitySettings::builtIn()).versionInformation()))
        return *status;
    if (line.action == CommandLine::Action::diagnose) {
        // The report names the screens, which only a GUI application sees; without a display, Qt's own
        // stand-in screen.
        if (!hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv);
        nameApplication();
        return runDiagnose(line);
    }
    const QString socketPath = ControlSocketPath::resolve();
    if (line.action == CommandLine::Action::command)
        return runCommand(argc, argv, line, socketPath);
    const LaunchOptions& options = line.launch;

    // One window per user: a second launch hands its link (or its wish to see the window) to the first.
    InstanceLock instanceLock(socketPath);
    if (!options.screenshotPath) {
        // Said as it is: forwarding to a window that is not there would only say that none runs.
        if (const std::optional<QString> problem = instanceLock.problem()) {
            std::fprintf(stderr, "sandlark: %s\n", qPrintable(*problem));
            return 1;
        }
    }
    if (!options.screenshotPath && !instanceLock.tryLock()) {
        CommandLine forward = line;
        forward.action = CommandLine::Action::command;
        if (!forward.request)
            forward.request = ControlRequest{ControlCommand::show, {}, {}, {}, {}, {}};
        return runCommand(argc, argv, forward, socketPath);
    }

    // A screenshot needs no screen: without a display it is drawn off screen.
    if (options.screenshotPath && !hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The window holds a connection per command in flight and a descriptor per tile and program run.
    OpenFileLimit::raiseToHardLimit();
    QApplication application(argc, argv);
    nameApplication();
    QApplication::setApplicationDisplayName(QStringLiteral("Sandlark"));
    QApplication::setWindowIcon(SymbolIcons::applicationIcon());

    Composition composition(options);
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    // The workspace's picture shows the simulated Mac's windows, which stand in as real windows.
    composition.start((!options.screenshotPath || options.screenshotWorkspace) && !offscreen);

    std::optional<RemoteControl> remoteControl;
    if (!options.screenshotPath) {
        // Made at once: the system may hand over the link that launched the program at any moment.
        remoteControl.emplace(composition);
        // Commands reach the window from the turn after its first drawing, once the default project is
        // written (a command may name it); a window that is not drawn by then, hidden say, listens after a
        // second. `sandlark` tries again until the window listens.
        const auto listen = [&remoteControl, &composition, socketPath, listening = std::make_shared<bool>(false)] {
            if (std::exchange(*listening, true))
                return;
            composition.makeDefaultProject();
            if (!remoteControl->listen(socketPath))
                QTextStream(stderr) << "sandlark: commands cannot reach this window: " << remoteControl->errorString()
                                    << '\n';
        };
        QObject::connect(&composition.window(), &WorkspaceWindow::firstDrawn, &application, listen);
        QTimer::singleShot(std::chrono::seconds(1), &application, listen);
        if (line.request && line.request->command == ControlCommand::link)
            remoteControl->openUrl(QUrl(*line.request->url));
    }

    if (options.screenshotPath) {
        WorkspaceView& view = composition.window().view();
        WorkspaceCoordinator& coordinator = composition.coordinator();
        const bool running = options.screenshotRunning;
        bool started = false;
        const auto isReady = [&view, &coordinator, running, started]() mutable {
            if (!view.firstAppearanceTask() || !view.firstAppearanceTask()->isDone())
                return false;
            if (!running)
                return true;
            // A workspace on a page, with the device at a place: what the window shows while it works.
            if (!started) {
                started = true;
                coordinator.setUrlInput(QStringLiteral("https://example.com/"));
                coordinator.selectLocation(Coordinate{48.8584, 2.2945}, QStringLiteral("Eiffel Tower"), true);
                coordinator.requestStartWorkspace();
                return false;
            }
            const WorkspacePhase phase = coordinator.phase();
            return (phase == WorkspacePhase::running || phase == WorkspacePhase::failed) &&
                   !coordinator.isLocationWorking();
        };
        const auto subject =
            options.screenshotWorkspace ? WindowScreenshot::Subject::screen : WindowScreenshot::Subject::window;
        auto* screenshot = new WindowScreenshot(composition.window(), *options.screenshotPath,
                                                options.screenshotWorkspace ? workspaceReady(view, coordinator)
                                                                            : std::function<bool()>(isReady),
                                                &application, subject);
        QObject::connect(screenshot, &WindowScreenshot::finished, &application, [](bool written) {
            if (!written)
                std::fputs("sandlark: the screenshot could not be written\n", stderr);
            QCoreApplication::exit(written ? 0 : 1);
        });
        screenshot->start();
    }
    return QApplication::exec();
}
