#include "SimulatedTools.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// A screenshot draws text, which needs a GUI application; it never needs a screen.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "screenshot") == 0) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

// One program, several tools: it answers as the name it is called under (xcrun, xcodebuild, open, xcode-select,
// osascript), or as its
// first argument when called as sandlark-simtools. The state file comes from SANDLARK_SIMULATED_MAC_STATE.
int main(int argc, char** argv) {
    const std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    QString tool = QFileInfo(arguments.takeFirst()).fileName();
    if (tool == QLatin1String("sandlark-simtools") && !arguments.isEmpty())
        tool = arguments.takeFirst();

    const QString statePath = qEnvironmentVariable("SANDLARK_SIMULATED_MAC_STATE");
    if (statePath.isEmpty()) {
        std::fputs("sandlark-simtools: SANDLARK_SIMULATED_MAC_STATE does not name the simulated Mac's state file.\n",
                   stderr);
        return 1;
    }
    // Read only by a command that takes its input there (`simctl location … start -`).
    const auto standardInput = [] {
        QFile input;
        return input.open(stdin, QIODevice::ReadOnly) ? input.readAll() : QByteArray();
    };
    sandlark::SimulatedTools tools{sandlark::SimulatedMacStore(statePath), standardInput};
    const sandlark::ToolOutcome outcome = tools.run(tool, arguments);
    std::fwrite(outcome.standardOutput.constData(), 1, size_t(outcome.standardOutput.size()), stdout);
    std::fwrite(outcome.standardError.constData(), 1, size_t(outcome.standardError.size()), stderr);
    return outcome.status;
}
