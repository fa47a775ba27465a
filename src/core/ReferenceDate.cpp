#include "core/ReferenceDate.h"

#include <cmath>

namespace sandlark::ReferenceDate {

namespace {

constexpr qint64 referenceDateMSecsSinceEpoch = 978307200000; // 2001-01-01T00:00:00Z
// About 31 million years either side: far inside QDateTime's range and inside qint64 in milliseconds.
constexpr double largestSeconds = 1e15;

} // namespace

double secondsSinceReferenceDate(const QDateTime& time)
{
    return double(time.toMSecsSinceEpoch() - referenceDateMSecsSinceEpoch) / 1000.0;
}

std::optional<QDateTime> dateFromSecondsSinceReferenceDate(double seconds)
{
    if (!std::isfinite(seconds) || std::abs(seconds) > largestSeconds)
        return std::nullopt;
    const qint64 msecs = std::llround(seconds * 1000.0) + referenceDateMSecsSinceEpoch;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace sandlark::ReferenceDate
