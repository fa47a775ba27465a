/*
 * Turns the local development settings into compact JSON and back, and decides whether a host name
 * counts as this machine. load() and update() both read through fromJson(), which forgives odd
 * members one by one and gives none only for bytes that are not a JSON object. update() does its
 * read, change and write inside one exclusive section of the store, so the settings it returns are
 * those it wrote.
 */
#include "core/LocalDevelopment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace sandlark {

namespace {

std::optional<LocalDevelopmentSettings> fromJson(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    LocalDevelopmentSettings settings;
    // toBool() gives back its argument when the member is missing or not a boolean, so the
    // struct's own default stands.
    settings.waitForServer = object.value(QLatin1String("waitForServer")).toBool(settings.waitForServer);
    const int seconds = object.value(QLatin1String("serverWaitSeconds")).toInt(settings.serverWaitSeconds);
    // A wait out of range is dropped, not clamped: 600 is taken, while 0 or 601 leaves the default
    // of 30.
    if (seconds >= 1 && seconds <= LocalDevelopmentSettings::longestServerWaitSeconds)
        settings.serverWaitSeconds = seconds;
    settings.resetLocationPermissionOnStart =
        object.value(QLatin1String("resetLocationPermissionOnStart")).toBool(false);
    // A missing or non-array member gives an empty array. An element that is not an object gives
    // an empty one, which the check below skips.
    for (const QJsonValue& value : object.value(QLatin1String("certificates")).toArray()) {
        const QJsonObject entry = value.toObject();
        // With this option a character that is not Base64 makes the result false; by default Qt
        // would skip it and return altered bytes.
        const auto der = QByteArray::fromBase64Encoding(entry.value(QLatin1String("der")).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
        const QString fingerprint = entry.value(QLatin1String("fingerprint")).toString();
        // Only the bytes and the fingerprint are required; subject and expiry may be missing.
        if (!der || der.decoded.isEmpty() || fingerprint.isEmpty())
            continue;
        settings.certificates.append(
            {fingerprint, entry.value(QLatin1String("subject")).toString(),
             QDateTime::fromString(entry.value(QLatin1String("expiresAt")).toString(), Qt::ISODate), *der});
    }
    return settings;
}

// Expiry times are written in UTC to whole seconds, so fractions of a second do not survive a
// round trip.
QByteArray toJson(const LocalDevelopmentSettings& settings)
{
    QJsonArray certificates;
    for (const WantedCertificate& certificate : settings.certificates)
        certificates.append(QJsonObject{
            {QStringLiteral("fingerprint"), certificate.fingerprint},
            {QStringLiteral("subject"), certificate.subject},
            {QStringLiteral("expiresAt"), certificate.expiresAt.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("der"), QString::fromLatin1(certificate.der.toBase64())},
        });
    const QJsonObject object{
        {QStringLiteral("waitForServer"), settings.waitForServer},
        {QStringLiteral("serverWaitSeconds"), settings.serverWaitSeconds},
        {QStringLiteral("resetLocationPermissionOnStart"), settings.resetLocationPermissionOnStart},
        {QStringLiteral("certificates"), certificates},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

bool isLocalDevelopmentHost(const QString& host)
{
    QString name = host.toLower();
    // A fully qualified name may end in the root dot: "localhost." is compared as "localhost".
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    // The size checks ask for a label before the suffix: ".test" has 5 characters and fails,
    // "a.test" passes.
    return name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")) ||
           name == QLatin1String("127.0.0.1") || name == QLatin1String("::1") ||
           (name.endsWith(QLatin1String(".test")) && name.size() > 5) ||
           (name.endsWith(QLatin1String(".local")) && name.size() > 6);
}

LocalDevelopmentRepository::LocalDevelopmentRepository(DefaultsStore& defaults, QString key)
    : m_defaults(defaults), m_key(std::move(key))
{
}

LocalDevelopmentSettings LocalDevelopmentRepository::load() const
{
    const std::optional<QByteArray> stored = m_defaults.data(m_key);
    if (!stored)
        return {};
    return fromJson(*stored).value_or(LocalDevelopmentSettings{});
}

LocalDevelopmentSettings LocalDevelopmentRepository::update(const std::function<void(LocalDevelopmentSettings&)>& change)
{
    LocalDevelopmentSettings settings;
    m_defaults.changeExclusively([&] {
        // value() sees a stored value of any kind, data() only bytes. Both are needed to tell an
        // empty key from one holding something unreadable.
        const std::optional<QVariant> stored = m_defaults.value(m_key);
        const std::optional<QByteArray> bytes = m_defaults.data(m_key);
        std::optional<LocalDevelopmentSettings> read = bytes ? fromJson(*bytes) : std::nullopt;
        // This must come before setData() below, which overwrites the value.
        if (!read && !holdsNothing(stored))
            keepUnreadableAside(m_defaults, m_key, *stored);
        settings = read.value_or(LocalDevelopmentSettings{});
        change(settings);
        m_defaults.setData(m_key, toJson(settings));
    });
    return settings;
}

} // namespace sandlark
