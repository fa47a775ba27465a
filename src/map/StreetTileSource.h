#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace sandlark {

// The raster tile server of the map's street layer: the address of a tile, with {z}, {x} and {y} standing for
// the zoom level, the column and the row, and the attribution the server asks to be shown with its tiles.
struct StreetTileSource {
    static constexpr auto defaultTemplate = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
    static constexpr auto defaultAttribution = "\u00A9 OpenStreetMap contributors";
    static constexpr int defaultMaximumLevel = 19;

    QString urlTemplate;
    QString attribution;
    int maximumLevel = defaultMaximumLevel;

    // OpenStreetMap's standard tiles.
    static StreetTileSource standard();
    // The source the settings name: `urlTemplate` when it is an http or https address holding {z}, {x} and {y},
    // with `attribution` (else "Map tiles: " and the server's host); the standard tiles otherwise.
    static StreetTileSource resolve(const std::optional<QString>& urlTemplate,
                                    const std::optional<QString>& attribution);
    static bool isUsableTemplate(const QString& urlTemplate);

    QUrl urlFor(int level, int column, int row) const;
    bool operator==(const StreetTileSource&) const = default;
};

} // namespace sandlark
