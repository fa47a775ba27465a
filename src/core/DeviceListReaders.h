#pragma once

#include "core/SimulatorDevice.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The two readers behind SimulatorDeviceParser. Both give the kept devices unsorted, each runtime's
// records together and in their order, and both check every record, kept or not.
namespace sandlark::DeviceListReaders {

// Whether a record of `runtime` is in the list: iOS runtimes only, unless the record says it is not
// available.
bool keeps(const QString& runtime, std::optional<bool> isAvailable);

// One pass over the text with JsonPullReader, building no document. None when the text is anything but
// a plain, valid list (bad or unusual JSON, a record that fails, a repeated runtime or "devices" key):
// such text is left to readDocument, whose verdict and description stand.
std::optional<QList<SimulatorDevice>> readStream(QByteArrayView data);

// Through Qt's JSON document. Throws SimulatorDeviceParseError naming what was wrong and where.
QList<SimulatorDevice> readDocument(const QByteArray& data);

} // namespace sandlark::DeviceListReaders
