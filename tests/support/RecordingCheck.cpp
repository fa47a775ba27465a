/*
 * Reads the whole file into memory, steps from one top-level box to the next by their sizes, and
 * then judges the list of types it met. The first problem found is returned.
 */
#include "support/RecordingCheck.h"

#include <QFile>
#include <QtEndian>

namespace sandlark::testing {

QString recordingProblem(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read: ") + file.errorString();
    const QByteArray bytes = file.readAll();
    QStringList types;
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < 8)
            return QStringLiteral("a box header is cut off at %1").arg(offset);
        const quint32 size = qFromBigEndian<quint32>(bytes.constData() + offset);
        const QString type = QString::fromLatin1(bytes.mid(offset + 4, 4));
        // The size counts the 8 header bytes, so a box of 24 bytes at 0 puts the next header at
        // 24. Refusing less than 8 also keeps the loop moving forward.
        if (size < 8 || offset + qsizetype(size) > bytes.size())
            return QStringLiteral("box %1 at %2 has size %3 in a file of %4 bytes")
                .arg(type).arg(offset).arg(size).arg(bytes.size());
        // After the 8 header bytes come the first child's 4 size bytes, so its type starts at 12.
        if (type == QLatin1String("moov") && bytes.mid(offset + 12, 4) != "mvhd")
            return QStringLiteral("the moov box has no movie header");
        types.append(type);
        offset += size;
    }
    if (types.value(0) != QLatin1String("ftyp") || !types.contains(QStringLiteral("mdat")) ||
        !types.contains(QStringLiteral("moov")))
        return QStringLiteral("boxes %1").arg(types.join(QLatin1Char(',')));
    return {};
}

} // namespace sandlark::testing
