/*
 * Describes a tile server by URL template, credit line and highest level, and builds tile
 * addresses from it. resolve() takes optional settings, checks the template with
 * isUsableTemplate() and falls back to standard() if it does not pass; urlFor() then fills in the
 * placeholders for each tile.
 */
#include "map/StreetTileSource.h"

namespace sandlark {

StreetTileSource StreetTileSource::standard()
{
    return {QString::fromUtf8(defaultTemplate), QString::fromUtf8(defaultAttribution), defaultMaximumLevel};
}

bool StreetTileSource::isUsableTemplate(const QString& urlTemplate)
{
    for (const char* field : {"{z}", "{x}", "{y}"}) {
        if (!urlTemplate.contains(QLatin1String(field)))
            return false;
    }
    // The placeholders are filled with zeros first because strict parsing does not accept braces.
    // The replacing works in place, hence the copy.
    const QUrl sample(QString(urlTemplate)
                          .replace(QLatin1String("{z}"), QLatin1String("0"))
                          .replace(QLatin1String("{x}"), QLatin1String("0"))
                          .replace(QLatin1String("{y}"), QLatin1String("0")),
                      QUrl::StrictMode);
    const QString scheme = sample.scheme().toLower();
    return sample.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
           !sample.host().isEmpty();
}

StreetTileSource StreetTileSource::resolve(const std::optional<QString>& urlTemplate,
                                           const std::optional<QString>& attribution)
{
    const QString given = urlTemplate.value_or(QString()).trimmed();
    // The credit belongs to the template: when the template falls back, a given attribution is
    // dropped with it.
    if (given.isEmpty() || !isUsableTemplate(given))
        return standard();
    QString credit = attribution.value_or(QString()).trimmed();
    if (credit.isEmpty()) {
        // The default template given explicitly still gets its own credit; another one is credited
        // by its host name, read from a filled-in address.
        credit = given == QString::fromUtf8(defaultTemplate)
                     ? QString::fromUtf8(defaultAttribution)
                     : QStringLiteral("Map tiles: ") + QUrl(StreetTileSource{given, {}}.urlFor(0, 0, 0)).host();
    }
    return {given, credit, defaultMaximumLevel};
}

QUrl StreetTileSource::urlFor(int level, int column, int row) const
{
    QString address = urlTemplate;
    address.replace(QLatin1String("{z}"), QString::number(level));
    address.replace(QLatin1String("{x}"), QString::number(column));
    address.replace(QLatin1String("{y}"), QString::number(row));
    return QUrl(address);
}

} // namespace sandlark
