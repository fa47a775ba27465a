#pragma once

#include "core/Error.h"
#include "core/Project.h"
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
// case), else the one that NAME@RUNTIME names ("iPhone 16 Pro@18.2": the runtime matched by whole version
// components from the start, so "@18" takes 18.2). Throws DeviceMatchError when none has it or several do.
SimulatorDevice find(const QList<SimulatorDevice>& devices, const QString& query);

// The NAME@RUNTIME form that a team can share ("iPhone 16 Pro@18.2").
QString selector(const SimulatorDevice& device);

// What names a project's device among these: its UDID when one of them has it (the Mac that saved the
// project), else NAME@RUNTIME, or the name alone when the project gives no runtime.
QString query(const QList<SimulatorDevice>& devices, const ProjectDevice& device);
// The project's description of a device: its name, its runtime ("iOS 18.2") and its UDID.
ProjectDevice projectDevice(const SimulatorDevice& device);
// Whether any device has `query` as its UDID or its name (one or several).
bool isListed(const QList<SimulatorDevice>& devices, const QString& query);

} // namespace DeviceMatch

} // namespace sandlark
