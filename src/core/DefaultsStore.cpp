/*
 * Builds typed reading and the rescue of unreadable values on top of the virtual value() and
 * setValue(), so these helpers work alike for any store.
 */
#include "core/DefaultsStore.h"

namespace sandlark {

std::optional<QByteArray> DefaultsStore::data(const QString& key) const
{
    const std::optional<QVariant> stored = value(key);
    if (!stored || stored->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return stored->toByteArray();
}

QString keepUnreadableAside(DefaultsStore& store, const QString& key, const QVariant& value)
{
    const QString base = key + QStringLiteral(".unreadable");
    // Ends at the first free or matching side key, so setting the same value aside again adds no
    // second copy.
    for (int attempt = 1;; ++attempt) {
        const QString sideKey = attempt == 1 ? base : base + QLatin1Char('.') + QString::number(attempt);
        const std::optional<QVariant> kept = store.value(sideKey);
        if (!kept) {
            store.setValue(sideKey, value);
            return sideKey;
        }
        // Variants of different types can compare equal, such as the numbers 1 and 1.0, so the
        // type must match too.
        if (kept->typeId() == value.typeId() && *kept == value)
            return sideKey;
    }
}

bool holdsNothing(const std::optional<QVariant>& value)
{
    return !value || (value->typeId() == QMetaType::QByteArray && value->toByteArray().isEmpty());
}

} // namespace sandlark
