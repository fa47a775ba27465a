/*
 * Loads and saves the capture settings under three keys of the defaults store. Loading judges each
 * value by itself, so one unusable entry falls back to its default without affecting the others.
 */
#include "app/CaptureSettings.h"

#include <QDir>
#include <QStandardPaths>

namespace sandlark {

namespace {

const QString folderKey = QStringLiteral("captureFolder");
const QString cleanStatusBarKey = QStringLiteral("captureCleanStatusBar");
const QString recordingLimitKey = QStringLiteral("captureRecordingLimitSeconds");

} // namespace

QString CaptureSettings::defaultFolder() {
#if defined(Q_OS_MACOS)
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
        .filePath(QStringLiteral("Sandlark Captures"));
#else
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
#endif
}

CaptureSettings CaptureSettings::load(const DefaultsStore& store) {
    CaptureSettings settings;
    const std::optional<QVariant> folder = store.value(folderKey);
    // A blank folder counts as missing; any other is kept as stored, outer spaces included.
    settings.folder = folder && !folder->toString().trimmed().isEmpty() ? folder->toString() : defaultFolder();
    if (const std::optional<QVariant> clean = store.value(cleanStatusBarKey))
        settings.cleanStatusBar = clean->toBool();
    if (const std::optional<QVariant> limit = store.value(recordingLimitKey)) {
        bool ok = false;
        const int seconds = limit->toInt(&ok);
        // Text that is no number, 0 and negative values leave the limit at 300 seconds.
        if (ok && seconds > 0)
            settings.recordingLimit = std::chrono::seconds(seconds);
    }
    return settings;
}

void CaptureSettings::save(DefaultsStore& store) const {
    // All three are written, defaults too, so a later load finds fixed values.
    store.setValue(folderKey, folder);
    store.setValue(cleanStatusBarKey, cleanStatusBar);
    store.setValue(recordingLimitKey, static_cast<int>(recordingLimit.count()));
}

} // namespace sandlark
