#pragma once

#include "core/Async.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace sandlark {

struct RunningApplication {
    qint64 processIdentifier = 0;
    QString bundleIdentifier;
    bool operator==(const RunningApplication&) const = default;
};

// The workspace services of the desktop: running applications, launching and activating them,
// opening addresses (web pages, settings panes, mail links).
class ApplicationServices {
public:
    virtual ~ApplicationServices() = default;

    // The running applications with that bundle identifier, oldest first.
    virtual QList<RunningApplication> runningApplications(const QString& bundleIdentifier) const = 0;
    // Starts the application at `path` (activating it or leaving it in the background) and resumes
    // once the system has reported. Fails with an Error whose description is the system's reason.
    virtual Task<void> openApplication(QString path, bool activates) = 0;
    // Brings the application forward (with all its windows when asked). Whether it worked.
    virtual bool activate(const RunningApplication& application, bool allWindows) = 0;
    // Asks the application to quit, as its Quit command does; whether it was asked. It may take a moment to go.
    virtual bool terminate(const RunningApplication& application) = 0;
    // Where the application with that bundle identifier is installed, if anywhere.
    virtual std::optional<QString> applicationPath(const QString& bundleIdentifier) const = 0;
    // Opens an address with the application the system picks for it. Whether it was handed over.
    virtual bool openAddress(const QUrl& address) = 0;
};

} // namespace sandlark
