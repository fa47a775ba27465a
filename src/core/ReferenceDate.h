#pragma once

#include <QDateTime>

#include <optional>

namespace sandlark {

// Points in time are stored as seconds (with fraction) since 1 January 2001, 00:00:00 UTC,
// the reference date of the platform's own time values.
namespace ReferenceDate {

double secondsSinceReferenceDate(const QDateTime& time);
// None when the number is not finite or lies beyond what a QDateTime holds. QDateTime keeps
// milliseconds, so finer fractions are rounded to the nearest millisecond.
std::optional<QDateTime> dateFromSecondsSinceReferenceDate(double seconds);

} // namespace ReferenceDate
} // namespace sandlark
