#pragma once

#include "core/Error.h"
#include "core/SimulatorDevice.h"

#include <QList>
#include <QString>

namespace sandlark {

// Why a device named on the command line or in a link cannot be used.
class DeviceMatchError : public Error {
public:
    enum class Kind { notFound, ambiguous };

    DeviceMatchError(Kind kind, QString query, QList<SimulatorDevice> candidates);

    Kind kind() const { return m_kind; }
    const QString& query() const { return m_query; }
    // ambiguous: the devices of that name; notFound: every listed device.
    const QList<SimulatorDevice>& candidates() const { return m_candidates; }

    QString description() const override;
    std::optional<QString> recoverySuggestion() const override;

private:
    Kind m_kind;
    QString m_query;
    QList<SimulatorDevice> m_candidates;
};

namespace DeviceMatch {

// The device whose UDID is `query` (ignoring case), else the one device whose name is `query` (ignoring
// case). Throws DeviceMatchError when none has it or several share the name.
SimulatorDevice find(const QList<SimulatorDevice>& devices, const QString& query);

// Whether any device has `query` as its UDID or its name (one or several).
bool isListed(const QList<SimulatorDevice>& devices, const QString& query);

} // namespace DeviceMatch

} // namespace sandlark
