/*
 * Turns one capture's facts into two texts for a bug report: a JSON object for programs and a
 * Markdown list for people. Both take the model name from the same method and write the time in
 * UTC, but they treat gaps differently: the JSON keeps a key with null, while the Markdown says
 * "none" or, for the length, leaves the line out.
 */
#include "app/CaptureFacts.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace sandlark {

namespace {

QJsonValue optionalText(const std::optional<QString>& text) {
    // A default QJsonValue is null, so the key stays in the object; a text that is set but empty
    // is written as "", not as null.
    return text ? QJsonValue(*text) : QJsonValue();
}

// Markdown's punctuation, taken as itself; a line break ends the text's line only.
QString plainMarkdown(const QString& text) {
    static const QRegularExpression punctuation(QStringLiteral(R"(([\\`*_{}\[\]()<>#+\-.!|~]))"));
    QString escaped = text;
    // The second backslash and the 1 name the captured character; the first backslash stays as
    // text, so "my_page" becomes "my\_page".
    escaped.replace(punctuation, QStringLiteral("\\\\1"));
    // A line break would end the list item early; a run such as "\r\n" becomes one space.
    escaped.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    return escaped;
}

QString kindName(CaptureFacts::Kind kind) {
    return kind == CaptureFacts::Kind::screenshot ? QStringLiteral("screenshot") : QStringLiteral("recording");
}

} // namespace

QString CaptureFacts::deviceModel() const {
    const std::optional<QString>& type = subject.device.deviceTypeIdentifier;
    if (!type || type->isEmpty())
        return subject.device.name;
    // The last dot-separated part with its hyphens as spaces: an identifier ending in
    // ".iPhone-16-Pro" gives "iPhone 16 Pro".
    return type->section(QLatin1Char('.'), -1).replace(QLatin1Char('-'), QLatin1Char(' '));
}

QJsonObject CaptureFacts::toJson() const {
    return {{"kind", kindName(kind)},
            {"file", file},
            {"address", optionalText(subject.address)},
            {"pageTitle", optionalText(subject.pageTitle)},
            {"device",
             QJsonObject{{"name", subject.device.name},
                         {"model", deviceModel()},
                         {"udid", subject.device.udid},
                         {"runtime", subject.device.runtimeDisplayName()},
                         {"runtimeIdentifier", subject.device.runtimeIdentifier}}},
            {"location", optionalText(subject.location)},
            {"sandlarkVersion", sandlarkVersion},
            {"time", time.toUTC().toString(Qt::ISODate)},
            {"durationSeconds", durationSeconds ? QJsonValue(*durationSeconds) : QJsonValue()}};
}

QString CaptureFacts::toMarkdown() const {
    const QString none = QStringLiteral("none");
    // Each line is filled by a single arg() call, so a "%2" inside a title or name is not taken
    // for a placeholder.
    QStringList lines{
        QStringLiteral("**Sandlark %1** (%2)").arg(kindName(kind), plainMarkdown(file)),
        QStringLiteral("- Address: %1").arg(subject.address ? plainMarkdown(*subject.address) : none),
        QStringLiteral("- Page title: %1").arg(subject.pageTitle ? plainMarkdown(*subject.pageTitle) : none),
        QStringLiteral("- Device: %1 (%2), %3").arg(plainMarkdown(subject.device.name), plainMarkdown(deviceModel()),
                                                  plainMarkdown(subject.device.runtimeDisplayName())),
        QStringLiteral("- UDID: %1").arg(plainMarkdown(subject.device.udid)),
        QStringLiteral("- Location: %1").arg(subject.location ? plainMarkdown(*subject.location) : none),
    };
    if (durationSeconds)
        lines.append(QStringLiteral("- Length: %1 s").arg(*durationSeconds, 0, 'f', 1));
    lines.append(QStringLiteral("- Sandlark: %1").arg(plainMarkdown(sandlarkVersion)));
    lines.append(QStringLiteral("- Time: %1").arg(time.toUTC().toString(Qt::ISODate)));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace sandlark
