#pragma once

#include <QString>

namespace sandlark {

// The ordering of names shown to people in lists, as a file browser sorts them: letters without
// regard to case, runs of digits by their numeric value ("iPhone 9" before "iPhone 16"). It does not
// depend on the user's locale being set, and two different names always get a definite order.
// Returns <0, 0 or >0.
int localizedStandardCompare(const QString& left, const QString& right);

// Whether `text` contains `part`, ignoring letter case (and accents' case forms), as menus are
// searched for a device or a title.
bool localizedCaseInsensitiveContains(const QString& text, const QString& part);

// Whether two labels are equal ignoring letter case.
bool localizedCaseInsensitiveEquals(const QString& left, const QString& right);

} // namespace sandlark
