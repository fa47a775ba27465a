#include "core/DefaultsStore.h"

namespace sandlark {

QString keepUnreadableAside(DefaultsStore& store, const QString& key, const QByteArray& bytes)
{
    const QString base = key + QStringLiteral(".unreadable");
    for (int attempt = 1;; ++attempt) {
        const QString sideKey = attempt == 1 ? base : base + QLatin1Char('.') + QString::number(attempt);
        const std::optional<QByteArray> kept = store.data(sideKey);
        if (kept == bytes)
            return sideKey;
        if (!kept) {
            store.setData(sideKey, bytes);
            return sideKey;
        }
    }
}

} // namespace sandlark
