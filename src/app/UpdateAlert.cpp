/*
 * Turns the outcome of an update check into an identifier and into the texts and buttons of an
 * alert. The three factories are the way to build an outcome from its parts, and they keep the
 * kind and its data in step: id() and presentation() read the manifest without checking it,
 * relying on available() having set it. Release notes pass through shortened() on their way to the
 * alert.
 */
#include "app/UpdateAlert.h"

namespace sandlark {

namespace {

// The text up to the given length and line count, with "…" where it was cut; never splits a
// surrogate pair.
QString shortened(const QString& text, qsizetype maximumLength, qsizetype maximumLines) {
    // The length limit sets the first cut, in UTF-16 units; the loop can only move it earlier.
    // With maximumLines 2, "a\nb\nc" has its second break at index 3, so the result is "a\nb…".
    qsizetype end = std::min(text.size(), maximumLength);
    qsizetype lineBreak = -1;
    for (qsizetype line = 0; line < maximumLines; ++line) {
        lineBreak = text.indexOf(QLatin1Char('\n'), lineBreak + 1);
        if (lineBreak < 0 || lineBreak >= end)
            break;
        if (line == maximumLines - 1)
            end = lineBreak;
    }
    if (end == text.size())
        return text;
    // A high surrogate is the first half of a character; cutting right after it would leave half a
    // character before the "…", so the cut moves back by one.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}

} // namespace

UpdateAlert::UpdateAlert(Kind kind, std::optional<UpdateManifest> manifest, QString message)
    : m_kind(kind), m_manifest(std::move(manifest)), m_message(std::move(message)) {}

UpdateAlert UpdateAlert::available(UpdateManifest manifest) {
    return UpdateAlert(Kind::available, std::move(manifest), QString());
}

UpdateAlert UpdateAlert::failed(QString message) {
    return UpdateAlert(Kind::failed, std::nullopt, std::move(message));
}

UpdateAlert UpdateAlert::upToDate() {
    return UpdateAlert(Kind::upToDate, std::nullopt, QString());
}

// Equal outcomes give equal ids: two failures differ only by their message, two available updates
// only by their build number.
QString UpdateAlert::id() const {
    switch (m_kind) {
    case Kind::available:
        return QStringLiteral("available-") + QString::number(m_manifest->build);
    case Kind::failed:
        return QStringLiteral("failed-") + m_message;
    case Kind::upToDate:
        break;
    }
    return QStringLiteral("up-to-date");
}

UpdateAlertPresentation UpdateAlert::presentation(const QString& versionInformation) const {
    const QString ok = QStringLiteral("OK");
    switch (m_kind) {
    case Kind::available:
        return UpdateAlertPresentation{
            QStringLiteral("Sandlark %1 is available").arg(m_manifest->version),
            shortened(m_manifest->releaseNotes, maximumReleaseNotesLength, maximumReleaseNotesLines),
            QStringLiteral("Download Update"), QStringLiteral("Not Now"), m_manifest->downloadURL};
    case Kind::failed:
        // The failure's own message goes into the details; the visible text stays the same
        // whatever went wrong.
        return UpdateAlertPresentation{QStringLiteral("Couldn't Check for Updates"),
                                       QStringLiteral("Couldn't reach the update server. Try again later."), ok,
                                       std::nullopt, std::nullopt, m_message};
    case Kind::upToDate:
        break;
    }
    return UpdateAlertPresentation{
        QStringLiteral("You're up to date"),
        QStringLiteral("You have the latest version of Sandlark (%1).").arg(versionInformation), ok, std::nullopt,
        std::nullopt};
}

} // namespace sandlark
