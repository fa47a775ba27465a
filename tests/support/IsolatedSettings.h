#pragma once

#include <QByteArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

namespace sandlark::testing {

// Settings of a test's own: Qt's test locations under a home folder that lives as long as this object.
// The suites run their tests as processes side by side, and an application's settings are shared between
// instances on purpose, so tests over the whole application would otherwise see each other's choices.
class IsolatedSettings {
public:
    IsolatedSettings() : m_hadHome(qEnvironmentVariableIsSet("HOME")), m_home(qgetenv("HOME"))
    {
        qputenv("HOME", m_folder.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
    }
    IsolatedSettings(const IsolatedSettings&) = delete;
    IsolatedSettings& operator=(const IsolatedSettings&) = delete;
    ~IsolatedSettings()
    {
        QStandardPaths::setTestModeEnabled(false);
        if (m_hadHome)
            qputenv("HOME", m_home);
        else
            qunsetenv("HOME");
    }

private:
    QTemporaryDir m_folder;
    bool m_hadHome;
    QByteArray m_home;
};

} // namespace sandlark::testing
