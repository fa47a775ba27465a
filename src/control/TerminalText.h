#pragma once

#include <QJsonObject>
#include <QString>

namespace sandlark {

// Text from outside (page titles, addresses, device names, messages of the tools) on its way to a
// terminal. Control characters would let it move the cursor, retitle the window or forge lines, and
// direction overrides would let it reorder what is shown; each of them becomes U+FFFD, so that the text
// reads as what it is. Everything else (accents, dashes, emoji) stays.
namespace TerminalText {

QString plain(const QString& text);
// The report with every string in it (at any depth) made plain.
QJsonObject plain(const QJsonObject& report);

} // namespace TerminalText

} // namespace sandlark
