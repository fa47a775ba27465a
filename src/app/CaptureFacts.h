#pragma once

#include "core/SimulatorDevice.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace sandlark {

// What a device showed when it was captured, as the workspace knows it.
struct CaptureSubject {
    SimulatorDevice device;
    // The address the page was opened at and the inspected page's title, while the workspace has them.
    std::optional<QString> address;
    std::optional<QString> pageTitle;
    // The simulated position or route, in words ("48.85840, 2.29450 (Eiffel Tower)").
    std::optional<QString> location;

    bool operator==(const CaptureSubject&) const = default;
};

// The facts kept beside a capture, for a bug report.
struct CaptureFacts {
    enum class Kind { screenshot, recording };

    Kind kind = Kind::screenshot;
    // The capture's file name (no folder).
    QString file;
    CaptureSubject subject;
    QString sandlarkVersion;
    // When the capture was taken (a recording: when it started); UTC.
    QDateTime time;
    // A recording's length.
    std::optional<double> durationSeconds;

    // "iPhone 16 Pro" from the device type identifier, else the device's name.
    QString deviceModel() const;

    // The facts file's contents: every key present, null where nothing is known.
    QJsonObject toJson() const;
    // The same as a Markdown list for a bug tracker. Texts from other programs (titles, names) are escaped
    // so that they read as plain text.
    QString toMarkdown() const;

    bool operator==(const CaptureFacts&) const = default;
};

} // namespace sandlark
