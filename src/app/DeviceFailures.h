#pragma once

#include "core/Error.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace sandlark {

// What failed on the devices of a workspace of several in one step: each failure with the name of the device it
// failed on, in the workspace's order (never none). Its own texts are the first failure's, so that the status
// line tells of it as of that failure alone; the details name every one.
class DeviceFailures final : public Error {
public:
    struct Failure {
        QString deviceName;
        std::exception_ptr error;
    };

    explicit DeviceFailures(QList<Failure> failures);

    const QList<Failure>& failures() const { return m_failures; }
    QString description() const override;
    std::optional<QString> recoverySuggestion() const override;

private:
    QList<Failure> m_failures;
};

} // namespace sandlark
