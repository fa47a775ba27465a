#pragma once

#include "core/DefaultsStore.h"

#include <QString>

#include <chrono>

namespace sandlark {

// Where captures go and how they are taken, kept in the user defaults.
struct CaptureSettings {
    static constexpr std::chrono::seconds defaultRecordingLimit{5 * 60};

    // The capture folder: made when missing.
    QString folder;
    // Screenshots with 9:41, full signal and a full battery.
    bool cleanStatusBar = false;
    // A recording stops by itself after this long.
    std::chrono::seconds recordingLimit = defaultRecordingLimit;

    // "Sandlark Captures" on the desktop on a Mac, the pictures folder elsewhere.
    static QString defaultFolder();
    // What the store holds, the defaults for anything missing or unusable.
    static CaptureSettings load(const DefaultsStore& store);
    void save(DefaultsStore& store) const;

    bool operator==(const CaptureSettings&) const = default;
};

} // namespace sandlark
