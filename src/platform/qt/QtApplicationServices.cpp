/*
 * Hands web addresses to the desktop through QDesktopServices and answers the other workspace
 * requests with a fixed refusal: an empty list, false, no path, or an error thrown from the launch
 * task.
 */
#include "platform/qt/QtApplicationServices.h"

#include <QDesktopServices>

namespace sandlark {

QString UnsupportedApplicationServiceError::description() const
{
    return QStringLiteral("This system cannot launch the application at %1.").arg(m_path);
}

QList<RunningApplication> QtApplicationServices::runningApplications(const QString&) const
{
    return {};
}

Task<void> QtApplicationServices::openApplication(QString path, bool)
{
    throw UnsupportedApplicationServiceError(std::move(path));
    // Never reached, but it makes this function a coroutine: without it the throw would leave the
    // call itself instead of running inside the task.
    co_return;
}

bool QtApplicationServices::activate(const RunningApplication&, bool)
{
    return false;
}

bool QtApplicationServices::terminate(const RunningApplication&)
{
    return false;
}

std::optional<QString> QtApplicationServices::applicationPath(const QString&) const
{
    return std::nullopt;
}

bool QtApplicationServices::openAddress(const QUrl& address)
{
    if (!address.isValid() || address.isEmpty())
        return false;
    return QDesktopServices::openUrl(address);
}

} // namespace sandlark
