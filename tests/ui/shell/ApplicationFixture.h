#pragma once

#include "control/InstanceLock.h"
#include "support/IsolatedSettings.h"
#include "ui/shell/Composition.h"
#include "ui/shell/RemoteControl.h"
#include "ui/workspace/LinkConfirmation.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sandlark::testing {

// The window (composition and control server) running in this process over a simulated Mac of its own, and
// `sandlark` commands run against it as child processes.
class ApplicationFixture : public ::testing::Test {
protected:
    // What a command run as a child process said and how it ended.
    struct Outcome {
        int exitCode = -1;
        QString out;
        QString err;
        QJsonObject json() const;
    };

    // `program`: the executable the commands run.
    explicit ApplicationFixture(QString program);
    ~ApplicationFixture() override;

    // Processes events until `done` holds or `timeout` passes; whether it holds.
    static bool waitFor(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // The window, ready after its first setup check and device refresh, serving commands.
    void openWindow();

    QProcessEnvironment childEnvironment() const;
    // A command started while this process goes on serving the window.
    std::unique_ptr<QProcess> begin(const QStringList& arguments) const;
    static Outcome finish(QProcess& program);
    Outcome sandlark(const QStringList& arguments) const;

    // First: the settings outlive the composition.
    IsolatedSettings isolatedSettings;
    QTemporaryDir folder;
    QString statePath = folder.filePath(QStringLiteral("mac.json"));
    QString socketPath = folder.filePath(QStringLiteral("control"));
    InstanceLock instanceLock{socketPath};
    std::optional<Composition> composition;
    std::optional<RemoteControl> remote;

private:
    QString m_program;
};

} // namespace sandlark::testing
