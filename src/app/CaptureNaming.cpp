/*
 * Builds a capture's base name from its local time and a cleaned device name; the order of the
 * cleaning steps matters, since cutting and removing dots can expose new spaces at the ends.
 */
#include "app/CaptureNaming.h"

namespace sandlark::CaptureNaming {

namespace {

constexpr qsizetype longestName = 60;

bool refused(QChar character) {
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    return character.category() == QChar::Other_Control || character.category() == QChar::Other_Format ||
           forbidden.contains(character);
}

} // namespace

QString fileSafeName(const QString& deviceName) {
    QString safe;
    for (const QChar character : deviceName)
        safe.append(refused(character) ? QLatin1Char('-') : character);
    // Tabs and line breaks are control characters and are already hyphens here, so only other
    // white space is trimmed and collapsed.
    safe = safe.simplified();
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    safe.truncate(longestName);
    if (!safe.isEmpty() && safe.back().isHighSurrogate()) // half a character left at the cut
        safe.chop(1);
    safe = safe.trimmed();
    while (safe.endsWith(QLatin1Char('.')))
        safe.chop(1);
    return safe.isEmpty() ? QStringLiteral("Device") : safe;
}

QString baseName(const QDateTime& time, const QString& deviceName) {
    // The quotes keep "at" from being read as format letters; dots stand in for colons, which
    // refused() does not allow in names.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss")) + QLatin1Char(' ') +
           fileSafeName(deviceName);
}

} // namespace sandlark::CaptureNaming
