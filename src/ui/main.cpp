/*
 * Starts the program and turns its outcome into an exit status. The command line is parsed first,
 * and whatever can be answered with text alone returns before a QApplication exists. Otherwise the
 * Qt platform is settled, the application and then the composition are made, and the event loop
 * runs. In a screenshot run the loop ends once the picture is written or has failed.
 */
#include "app/AppIdentity.h"
#include "app/BuildBundleInfo.h"
#include "app/WorkspaceCoordinator.h"
#include "ui/CommandLine.h"
#include "ui/Composition.h"
#include "ui/SymbolIcons.h"
#include "ui/WindowScreenshot.h"
#include "ui/WorkspaceView.h"
#include "ui/WorkspaceWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

using namespace sandlark;

namespace {

// Off macOS and Windows, either an X11 or a Wayland variable is enough. Only its presence is
// checked; no connection is tried.
bool hasDisplay()
{
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    return true;
#else
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#endif
}

// Help, version and usage errors: printed before any application object exists, so without a display.
std::optional<int> answerWithoutApplication(const CommandLine& line)
{
    // Errors win over any action: a line with both a help request and an error prints to stderr
    // and returns 2.
    if (!line.errors.isEmpty()) {
        QTextStream err(stderr);
        for (const QString& error : line.errors)
            err << "sandlark: " << error << '\n';
        err << CommandLine::usage();
        return 2;
    }
    if (line.action == CommandLine::Action::help) {
        QTextStream(stdout) << CommandLine::usage();
        return 0;
    }
    if (line.action == CommandLine::Action::version) {
        const BuildBundleInfo bundle;
        QTextStream(stdout) << AppIdentity(bundle, AppIdentitySettings::builtIn()).versionInformation() << '\n';
        return 0;
    }
    // No status means that start-up goes on.
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine line = CommandLine::parse(programArguments(argc, argv));
    if (const std::optional<int> status = answerWithoutApplication(line))
        return *status;
    if (line.action == CommandLine::Action::command) {
        std::fputs("sandlark: commands are not available yet\n", stderr);
        return 1;
    }
    const LaunchOptions& options = line.launch;

    // A screenshot needs no screen: without a display it is drawn off screen.
    if (options.screenshotPath && !hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Qt picks its platform plugin here, so the variable above has to be set before this line.
    QApplication application(argc, argv);
    // QStandardPaths builds the per-user data and cache folders from these names, so they are set
    // before the composition asks for them.
    QApplication::setOrganizationName(QStringLiteral("Sandlark"));
    QApplication::setApplicationName(QStringLiteral("Sandlark"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sandlark"));
    QApplication::setWindowIcon(SymbolIcons::applicationIcon());

    // Declared after the application, so its windows are destroyed before the QApplication is.
    Composition composition(options);
    // Asks for the platform actually in use, which also covers an offscreen one chosen through the
    // environment.
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    composition.start(!options.screenshotPath && !offscreen);

    if (options.screenshotPath) {
        WorkspaceView& view = composition.window().view();
        auto* screenshot = new WindowScreenshot(
            composition.window(), *options.screenshotPath,
            [&view] { return view.firstAppearanceTask() && view.firstAppearanceTask()->isDone(); }, &application);
        // Connected before start(), so the result cannot be missed. The value given to exit() is
        // what exec() returns, and so the process's status.
        QObject::connect(screenshot, &WindowScreenshot::finished, &application, [](bool written) {
            if (!written)
                std::fputs("sandlark: the screenshot could not be written\n", stderr);
            QCoreApplication::exit(written ? 0 : 1);
        });
        screenshot->start();
    }
    return QApplication::exec();
}
