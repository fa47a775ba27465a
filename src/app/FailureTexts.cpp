/*
 * Joins the failures of several devices into one plain text, with a blank line between devices and
 * an empty string for an empty list.
 */
#include "app/FailureTexts.h"

#include <QStringList>

namespace sandlark {

QString severalDevicesDetails(const QList<DeviceFailureTexts>& failures)
{
    QStringList parts;
    for (const DeviceFailureTexts& failure : failures)
        parts.append(failure.deviceName + QStringLiteral(": ") + failure.texts.details.value_or(failure.texts.status));
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace sandlark
