#pragma once

#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace sandlark {

// The lines a failure shows, and the whole text behind them where the status line tells less than all of it.
struct FailureTexts {
    QString status;
    std::optional<QString> recovery;
    std::optional<QString> details;
};

// One device's failure among those of several devices: the device's name and its texts.
struct DeviceFailureTexts {
    QString deviceName;
    FailureTexts texts;
};

// The details of failures on several devices: each device's whole text (its details, else its status line),
// led by its name, in the order given; plain text.
QString severalDevicesDetails(const QList<DeviceFailureTexts>& failures);

} // namespace sandlark
