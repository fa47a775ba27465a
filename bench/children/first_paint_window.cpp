// The workspace window as the sandlark program opens it, on the simulated Mac with a fresh state and settings:
// the same libraries, the same composition, the commands' socket listening from the turn after the first
// drawing. Says "painted" after the window's first drawing and ends: the first-paint benchmark's measured program.
#include "FirstPaintWatch.h"

#include "control/InstanceLock.h"
#include "ui/shell/Composition.h"
#include "ui/shell/RemoteControl.h"
#include "ui/widgets/SymbolIcons.h"
#include "ui/workspace/LinkConfirmation.h"
#include "ui/workspace/WorkspaceWindow.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    using namespace sandlark;
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    qputenv("SANDLARK_UPDATE_MANIFEST_URL", "http://127.0.0.1:9/appcast.json");
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sandlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Sandlark"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sandlark"));
    QApplication::setWindowIcon(SymbolIcons::applicationIcon());
    LaunchOptions options;
    options.platform = LaunchOptions::Platform::simulatedMac;
    options.simulatedMacState = QDir(folder.path()).filePath(QStringLiteral("mac.json"));
    const QString socketPath = QDir(folder.path()).filePath(QStringLiteral("control.sock"));
    InstanceLock instanceLock(socketPath);
    instanceLock.tryLock();
    Composition composition(options);
    composition.start(false);
    // As the program does: the commands reach the window from the turn after its first drawing.
    RemoteControl remoteControl(composition);
    QObject::connect(&composition.window(), &WorkspaceWindow::firstDrawn, &application, [&] {
        composition.makeDefaultProject();
        remoteControl.listen(socketPath);
    });
    bench::FirstPaintWatch watch(composition.window().windowHandle());
    return QApplication::exec();
}
