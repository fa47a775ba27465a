#pragma once

#include "core/DefaultsStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace sandlark {

// A root certificate the project wants trusted on its devices, with what was shown before it was added.
struct WantedCertificate {
    // SHA-256 of the DER bytes, upper-case hex pairs joined by colons.
    QString fingerprint;
    QString subject;
    QDateTime expiresAt;
    QByteArray der;

    bool operator==(const WantedCertificate&) const = default;
};

// How a start treats pages served from this machine.
struct LocalDevelopmentSettings {
    static constexpr int defaultServerWaitSeconds = 30;
    static constexpr int longestServerWaitSeconds = 600;

    // Before a page on this machine opens, its server is asked until it answers.
    bool waitForServer = true;
    int serverWaitSeconds = defaultServerWaitSeconds;
    // Every start makes Safari ask for the location permission again.
    bool resetLocationPermissionOnStart = false;
    // Added to the device at every start, so that an erased or new device trusts them too.
    QList<WantedCertificate> certificates;

    bool operator==(const LocalDevelopmentSettings&) const = default;
};

// Whether a page at this host is served from this machine: localhost (and names under it), 127.0.0.1, ::1
// (with or without brackets), and names under .test and .local. Case does not matter.
bool isLocalDevelopmentHost(const QString& host);

// Keeps the settings as one JSON document under one key of the defaults store, read afresh on every load.
class LocalDevelopmentRepository {
public:
    LocalDevelopmentRepository(DefaultsStore& defaults, QString key);
    LocalDevelopmentRepository(const LocalDevelopmentRepository&) = delete;
    LocalDevelopmentRepository& operator=(const LocalDevelopmentRepository&) = delete;

    // The stored settings, or the defaults when nothing readable is stored; a wait outside 1 s to
    // longestServerWaitSeconds reads as the default.
    LocalDevelopmentSettings load() const;
    // Reads, changes and writes exclusively (what another instance saved meanwhile is the base); a stored value
    // that could not be read is kept aside first. Returns the changed settings.
    LocalDevelopmentSettings update(const std::function<void(LocalDevelopmentSettings&)>& change);

private:
    DefaultsStore& m_defaults;
    QString m_key;
};

} // namespace sandlark
