#include "fuzz/FuzzTargets.h"

#include "core/ForgivingJson.h"
#include "core/LocationRepository.h"
#include "core/MemoryDefaultsStore.h"

#include <QJsonArray>

namespace sandlark::fuzz {

// The stored favorites: whatever the stored bytes are, a change loses nothing: a readable list keeps
// its entries behind the new one, an unreadable value is kept aside.
void storedLocationsTarget(const QByteArray& input)
{
    const QString key = QStringLiteral("favoriteLocations");
    MemoryDefaultsStore store;
    store.setData(key, input);
    const QDateTime now(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    LocationRepository locations(store, key, QStringLiteral("recentLocations"), 10, [now] { return now; });

    const QList<StoredLocation> before = locations.loadFavorites();
    const QList<StoredLocation> after = locations.addFavorite(QStringLiteral("New"), {1, 2});
    require(after.size() == before.size() + 1 && after.mid(1) == before, "a readable list keeps its entries");
    require(locations.loadFavorites() == after, "the changed list reads back the same");
    const auto document = ForgivingJson::parseDocument(input);
    const bool emptyList = document && document->isArray() && document->array().isEmpty();
    if (before.isEmpty() && !input.isEmpty() && !emptyList)
        require(store.data(key + QStringLiteral(".unreadable")) == input, "unreadable bytes are kept aside");
}

} // namespace sandlark::fuzz
