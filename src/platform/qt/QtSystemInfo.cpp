/*
 * Reports the running system through Qt. Version parts Qt does not know come as -1 and are raised
 * to 0, so 14, -1, -1 reads as 14.0.0.
 */
#include "platform/qt/QtSystemInfo.h"

#include <QOperatingSystemVersion>
#include <QSysInfo>

namespace sandlark {

OperatingSystemVersion QtSystemInfo::operatingSystemVersion() const
{
    const QOperatingSystemVersion current = QOperatingSystemVersion::current();
    return OperatingSystemVersion{qMax(0, current.majorVersion()), qMax(0, current.minorVersion()),
                                  qMax(0, current.microVersion())};
}

QString QtSystemInfo::processorArchitecture() const
{
    return QSysInfo::currentCpuArchitecture();
}

} // namespace sandlark
