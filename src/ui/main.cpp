#include "app/WorkspaceCoordinator.h"
#include "ui/Composition.h"
#include "ui/LaunchOptions.h"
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

bool hasDisplay()
{
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    return true;
#else
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#endif
}

} // namespace

int main(int argc, char** argv)
{
    // A screenshot needs no screen: without a display it is drawn off screen.
    if (wantsScreenshot(argc, argv) && !hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Sandlark"));
    QApplication::setApplicationName(QStringLiteral("Sandlark"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sandlark"));
    QApplication::setWindowIcon(SymbolIcons::applicationIcon());

    const LaunchOptions options = LaunchOptions::parse(QApplication::arguments().mid(1));
    if (!options.errors.isEmpty()) {
        QTextStream err(stderr);
        for (const QString& error : options.errors)
            err << "sandlark: " << error << '\n';
        err << LaunchOptions::usage();
        return 2;
    }

    Composition composition(options);
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    composition.start(!options.screenshotPath && !offscreen);

    if (options.screenshotPath) {
        WorkspaceView& view = composition.window().view();
        auto* screenshot = new WindowScreenshot(
            composition.window(), *options.screenshotPath,
            [&view] { return view.firstAppearanceTask() && view.firstAppearanceTask()->isDone(); }, &application);
        QObject::connect(screenshot, &WindowScreenshot::finished, &application, [](bool written) {
            if (!written)
                std::fputs("sandlark: the screenshot could not be written\n", stderr);
            QCoreApplication::exit(written ? 0 : 1);
        });
        screenshot->start();
    }
    return QApplication::exec();
}
