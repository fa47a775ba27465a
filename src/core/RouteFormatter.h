#pragma once

#include <QString>

// The texts the status line and the panel give for a route's numbers, in the C locale's digits.
namespace sandlark::RouteFormatter {

// "850 m" below a kilometre, "3.2 km" below a hundred kilometres, "412 km" beyond.
QString lengthText(double metres);
// "1.4 m/s", "14 m/s".
QString speedText(double metresPerSecond);

} // namespace sandlark::RouteFormatter
