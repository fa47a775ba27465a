/*
 * Counts the usable iOS runtimes in two steps: the whole JSON list is decoded into records, then
 * the records are filtered. Because decoding comes first, a bad record of any platform fails the
 * call instead of lowering the count.
 */
#include "core/IOSRuntimeParser.h"

#include "core/JSONReading.h"

namespace sandlark::IOSRuntimeParser {
namespace {

struct SimctlRuntimeRecord {
    QString identifier;
    std::optional<bool> isAvailable;
};

QList<SimctlRuntimeRecord> decodeRuntimes(const QByteArray& json)
{
    const QJsonObject top = JSONReading::parseObject(json);
    const QJsonArray runtimes = JSONReading::requiredArray(top, QStringLiteral("runtimes"), {});
    QList<SimctlRuntimeRecord> records;
    records.reserve(runtimes.size());
    for (qsizetype i = 0; i < runtimes.size(); ++i) {
        // The index goes into the path so that an error names the record, as in
        // runtimes[0].isAvailable.
        const QString path = QStringLiteral("runtimes[%1]").arg(i);
        const QJsonObject record = JSONReading::requiredObject(runtimes.at(i), path);
        records.append({JSONReading::requiredString(record, QStringLiteral("identifier"), path),
                        JSONReading::optionalBool(record, QStringLiteral("isAvailable"), path)});
    }
    return records;
}

} // namespace

int availableIOSRuntimeCount(const QByteArray& json)
{
    int count = 0;
    for (const SimctlRuntimeRecord& record : decodeRuntimes(json)) {
        const bool isIOS = record.identifier.contains(QLatin1String("CoreSimulator.SimRuntime.iOS"));
        // A record that does not say whether it is available counts as available; only an explicit
        // false excludes it.
        if (isIOS && record.isAvailable.value_or(true))
            ++count;
    }
    return count;
}

} // namespace sandlark::IOSRuntimeParser
