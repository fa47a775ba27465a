#pragma once

#include <QString>

namespace sandlark {

// A tool tip that shows `text` exactly as it is, line breaks kept: a tool tip guesses at rich text, so the
// text goes in escaped. Empty text gives no tool tip.
QString plainHoverText(const QString& text);

} // namespace sandlark
