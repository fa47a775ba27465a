#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

#include <exception>

namespace sandlark {

// The store is held by another program (an instance stopped in a debugger, a slow network home folder)
// for longer than a change waits: nothing was changed; the change may be tried again later.
class DefaultsStoreBusy : public std::exception {
public:
    const char* what() const noexcept override { return "the settings are held by another program"; }
};

// The user defaults store: values under keys. Our documents are data values; a value of another kind
// (a text or a number edited in by hand) is still there and is never replaced unseen. Writing
// replaces the whole value. Several instances of the application may share one store.
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    // Whatever is stored under the key, of any kind, as it is stored now.
    virtual std::optional<QVariant> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    // Runs `change` (reads and writes of this store) so that no other instance sharing the store
    // changes it meanwhile: a read-change-write of a whole document then loses nothing of theirs.
    // Throws DefaultsStoreBusy, without running it, when another holds the store too long.
    virtual void changeExclusively(const std::function<void()>& change) { change(); }

    // The data value under the key; a value of another kind reads as none.
    std::optional<QByteArray> data(const QString& key) const;
    void setData(const QString& key, const QByteArray& bytes) { setValue(key, QVariant(bytes)); }
};

// Before a value that could not be read is overwritten, it is kept under a side key so that nothing
// the user saved is lost for good and a damaged store can be mended by hand: the first of
// "<key>.unreadable", "<key>.unreadable.2", ... that holds nothing at all or already holds the same
// value. Returns the side key used.
QString keepUnreadableAside(DefaultsStore& store, const QString& key, const QVariant& value);

// Whether a stored value counts as nothing stored: none, or an empty data value.
bool holdsNothing(const std::optional<QVariant>& value);

} // namespace sandlark
