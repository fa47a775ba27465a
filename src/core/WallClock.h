#pragma once

#include <QDateTime>

#include <functional>

namespace sandlark {

// The current time of day in UTC. Repositories take one so that tests can fix "now".
using WallClock = std::function<QDateTime()>;

inline QDateTime systemWallClock()
{
    return QDateTime::currentDateTimeUtc();
}

} // namespace sandlark
