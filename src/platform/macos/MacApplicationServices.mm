#include "platform/macos/MacApplicationServices.h"

#include "platform/macos/SchedulerCompletion.h"

#import <AppKit/AppKit.h>

namespace sandlark {

QList<RunningApplication> MacApplicationServices::runningApplications(const QString& bundleIdentifier) const
{
    QList<RunningApplication> found;
    @autoreleasepool {
        NSArray<NSRunningApplication*>* running =
            [NSRunningApplication runningApplicationsWithBundleIdentifier:bundleIdentifier.toNSString()];
        // Oldest first; an application without a launch date (launched before the session) counts as oldest.
        NSArray<NSRunningApplication*>* sorted =
            [running sortedArrayUsingComparator:^NSComparisonResult(NSRunningApplication* first,
                                                                    NSRunningApplication* second) {
                NSDate* firstDate = first.launchDate ?: NSDate.distantPast;
                NSDate* secondDate = second.launchDate ?: NSDate.distantPast;
                return [firstDate compare:secondDate];
            }];
        for (NSRunningApplication* application in sorted) {
            if (application.terminated)
                continue;
            found.append(RunningApplication{application.processIdentifier,
                                            QString::fromNSString(application.bundleIdentifier)});
        }
    }
    return found;
}

Task<void> MacApplicationServices::openApplication(QString path, bool activates)
{
    using Failure = std::optional<QString>;
    auto start = [path, activates](SchedulerCompletion<Failure>::Handler done) {
        NSURL* url = [NSURL fileURLWithPath:path.toNSString()];
        NSWorkspaceOpenConfiguration* configuration = [NSWorkspaceOpenConfiguration configuration];
        configuration.activates = activates;
        [NSWorkspace.sharedWorkspace openApplicationAtURL:url
                                            configuration:configuration
                                        completionHandler:^(NSRunningApplication*, NSError* error) {
                                            done(error ? Failure(QString::fromNSString(error.localizedDescription))
                                                       : Failure());
                                        }];
    };
    const Failure failure = co_await SchedulerCompletion<Failure>(m_scheduler, std::move(start));
    if (failure)
        throw MacLaunchError(*failure);
}

bool MacApplicationServices::activate(const RunningApplication& application, bool allWindows)
{
    NSRunningApplication* running = [NSRunningApplication
        runningApplicationWithProcessIdentifier:static_cast<pid_t>(application.processIdentifier)];
    if (!running)
        return false;
    return [running activateWithOptions:allWindows ? NSApplicationActivateAllWindows : 0];
}

bool MacApplicationServices::terminate(const RunningApplication& application)
{
    NSRunningApplication* running = [NSRunningApplication
        runningApplicationWithProcessIdentifier:static_cast<pid_t>(application.processIdentifier)];
    if (!running)
        return false;
    return [running terminate];
}

std::optional<QString> MacApplicationServices::applicationPath(const QString& bundleIdentifier) const
{
    NSURL* url = [NSWorkspace.sharedWorkspace URLForApplicationWithBundleIdentifier:bundleIdentifier.toNSString()];
    if (!url)
        return std::nullopt;
    return QString::fromNSString(url.path);
}

bool MacApplicationServices::openAddress(const QUrl& address)
{
    if (!address.isValid() || address.isEmpty())
        return false;
    NSURL* url = address.toNSURL();
    return url && [NSWorkspace.sharedWorkspace openURL:url];
}

} // namespace sandlark
