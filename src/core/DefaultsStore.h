#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sandlark {

// The user defaults store seen as data values under keys. Values of another kind stored under a key
// (a number, a text) read as none. Writing replaces the whole value.
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    virtual std::optional<QByteArray> data(const QString& key) const = 0;
    virtual void setData(const QString& key, const QByteArray& bytes) = 0;
    virtual void remove(const QString& key) = 0;
};

// Before a value that could not be read is overwritten, its bytes are kept under a side key so that
// nothing the user saved is lost for good and a damaged store can be mended by hand: the first of
// "<key>.unreadable", "<key>.unreadable.2", ... that is free or already holds the same bytes.
// Returns the side key used.
QString keepUnreadableAside(DefaultsStore& store, const QString& key, const QByteArray& bytes);

} // namespace sandlark
