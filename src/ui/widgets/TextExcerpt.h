#pragma once

#include <QString>

namespace sandlark {

// Text from outside (page titles, device names, other programs' messages) made fit for one line of the
// window: every run of line breaks, tabs and other control or separator characters becomes one space, the
// ends are trimmed, and past `maximumLength` characters the text is cut with "…". A surrogate pair is never
// split.
QString oneLineExcerpt(const QString& text, qsizetype maximumLength);

} // namespace sandlark
