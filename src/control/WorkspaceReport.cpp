/*
 * Translates the coordinator's state into the JSON objects that commands reply with. The helpers
 * at the top turn single values into JSON, with null for what is absent, and the public functions
 * put them together into whole replies or into parts of them. Nothing here changes the
 * coordinator: each report is a snapshot taken during the call. Failures are built by
 * ReplyContract, so that they have the same members as failures made without a workspace.
 */
#include "control/WorkspaceReport.h"

#include "app/WorkspaceCoordinator.h"
#include "control/DeviceMatch.h"
#include "control/ReplyContract.h"

#include <QJsonArray>

#include <algorithm>

namespace sandlark {

namespace {

QJsonValue optionalText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The returned words end up in replies that scripts read, so renaming one changes the output even
// if the enumerator stays the same. The switch has no default, which lets a compiler that checks
// enum switches point out a state added later.
QString rawValue(SetupCheckState state)
{
    switch (state) {
    case SetupCheckState::passed:
        return QStringLiteral("passed");
    case SetupCheckState::failed:
        return QStringLiteral("failed");
    case SetupCheckState::blocked:
        return QStringLiteral("blocked");
    }
    return {};
}

QString rawValue(SetupRecoveryAction action)
{
    switch (action) {
    case SetupRecoveryAction::none:
        // Empty stands for no action; checks() turns it into null.
        return {};
    case SetupRecoveryAction::openSoftwareUpdate:
        return QStringLiteral("openSoftwareUpdate");
    case SetupRecoveryAction::openXcodeDownload:
        return QStringLiteral("openXcodeDownload");
    case SetupRecoveryAction::openXcode:
        return QStringLiteral("openXcode");
    case SetupRecoveryAction::requestAccessibility:
        return QStringLiteral("requestAccessibility");
    case SetupRecoveryAction::openSafari:
        return QStringLiteral("openSafari");
    case SetupRecoveryAction::useXcode:
        return QStringLiteral("useXcode");
    }
    return {};
}

// What to do about a row, as a step outside the window (the window has a button for it instead).
QJsonValue step(const SetupCheck& check)
{
    // A passed row has nothing left to do. For the rest the answer depends on the requirement, and
    // for three of them also on whether the row failed or is blocked.
    if (check.state == SetupCheckState::passed)
        return QJsonValue::Null;
    switch (check.id) {
    case SetupRequirementID::appleSilicon:
        return QStringLiteral("use a Mac with Apple silicon");
    case SetupRequirementID::macOS:
        return QStringLiteral("update macOS in System Settings > General > Software Update");
    case SetupRequirementID::xcode:
        return QStringLiteral("install Xcode from the App Store, open it once and let it finish installing");
    case SetupRequirementID::simctl:
        // A blocked row leaves the switch for the general sentence at the end, since its own
        // advice would not help yet. A failed simctl row says to open Xcode and choose its tools;
        // a blocked one says to complete the rows above first.
        if (check.state == SetupCheckState::blocked)
            break;
        return QStringLiteral("open Xcode once, then choose its Command Line Tools in Xcode > Settings > Locations");
    case SetupRequirementID::iosRuntime:
        if (check.state == SetupCheckState::blocked)
            break;
        return QStringLiteral("install an iOS Simulator runtime in Xcode > Settings > Components");
    case SetupRequirementID::accessibility:
        return QStringLiteral("allow Sandlark in System Settings > Privacy & Security > Accessibility");
    case SetupRequirementID::safariDeveloperFeatures:
        if (check.state == SetupCheckState::blocked)
            break;
        return QStringLiteral("turn on Show features for web developers in Safari > Settings > Advanced");
    }
    // Blocked: the row above it comes first.
    return QStringLiteral("complete the rows above first");
}

// The address in use goes before the text in the input field, so while a page is active, text
// typed since then is not reported.
std::optional<QString> address(const WorkspaceCoordinator& coordinator)
{
    if (coordinator.activeURL())
        return coordinator.activeURL()->text();
    if (coordinator.urlInput().trimmed().isEmpty())
        return std::nullopt;
    // Trimming serves the test for blank text; what is reported is the input as it stands, with
    // any spaces around it.
    return coordinator.urlInput();
}

QJsonValue location(const WorkspaceCoordinator& coordinator)
{
    if (!coordinator.selectedCoordinate())
        return QJsonValue::Null;
    // Latitude and longitude are written as numbers, not as text, and the name is read from the
    // coordinator separately from the coordinate.
    return QJsonObject{{QStringLiteral("latitude"), coordinator.selectedCoordinate()->latitude},
                       {QStringLiteral("longitude"), coordinator.selectedCoordinate()->longitude},
                       {QStringLiteral("name"), coordinator.selectedLocationName()}};
}

// The route the device was sent along, until it is cleared.
QJsonValue route(const WorkspaceCoordinator& coordinator)
{
    const std::optional<RouteRun>& run = coordinator.activeRoute();
    if (!run)
        return QJsonValue::Null;
    // The first device as a route on one device tells it; a route on several lists them all besides.
    const RouteRun::Device first = run->devices.value(0);
    // value(0) gives a default-made device when the list is empty, so this needs no check of its
    // own. The length is worked out from the waypoints at the time of the report.
    QJsonObject report{{QStringLiteral("udid"), first.id},
                       {QStringLiteral("deviceName"), first.name},
                       {QStringLiteral("speed"), run->metresPerSecond},
                       {QStringLiteral("waypoints"), run->route.waypoints.size()},
                       {QStringLiteral("lengthMetres"), RouteGeometry::length(run->route.waypoints)}};
    // With one device there is no "devices" member. With two, "udid" and "deviceName" still tell
    // the first, and the list holds both, the first included.
    if (run->devices.size() > 1) {
        QJsonArray devices;
        for (const RouteRun::Device& device : run->devices)
            devices.append(QJsonObject{{QStringLiteral("udid"), device.id}, {QStringLiteral("name"), device.name}});
        report.insert(QStringLiteral("devices"), devices);
    }
    return report;
}

} // namespace

// The one form of a device in replies: status(), devices() and the candidates of a failed match
// all use it, so a member added here shows up in all three.
QJsonObject WorkspaceReport::device(const SimulatorDevice& device)
{
    return {{QStringLiteral("udid"), device.udid},
            {QStringLiteral("name"), device.name},
            {QStringLiteral("state"), device.state},
            {QStringLiteral("runtime"), device.runtimeDisplayName()},
            {QStringLiteral("runtimeIdentifier"), device.runtimeIdentifier},
            {QStringLiteral("booted"), device.isBooted()},
            {QStringLiteral("displayName"), device.displayName()},
            {QStringLiteral("selector"), DeviceMatch::selector(device)}};
}

QJsonObject WorkspaceReport::withMissingDevices(QJsonObject report, const QList<ProjectDevice>& missing)
{
    // With nothing missing the report goes back unchanged, so the presence of "missingDevices"
    // already says that some were not found.
    if (missing.isEmpty())
        return report;
    QJsonArray devices;
    for (const ProjectDevice& device : missing)
        devices.append(QJsonObject{{QStringLiteral("name"), device.name},
                                   {QStringLiteral("runtime"), device.runtime},
                                   {QStringLiteral("udid"), device.udid ? QJsonValue(*device.udid) : QJsonValue()}});
    report.insert(QStringLiteral("missingDevices"), devices);
    return report;
}

// The caller decides `ok`; it is not derived from the phase. The "status" written here is also
// what ReplyContract::failed takes as the message when it is given none.
QJsonObject WorkspaceReport::status(const WorkspaceCoordinator& coordinator, bool ok)
{
    const std::optional<SimulatorDevice> selected = coordinator.selectedDevice();
    return {{QStringLiteral("ok"), ok},
            {QStringLiteral("phase"), rawValue(coordinator.phase())},
            {QStringLiteral("phaseName"), displayName(coordinator.phase())},
            {QStringLiteral("device"), selected ? QJsonValue(device(*selected)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("address"), optionalText(address(coordinator))},
            {QStringLiteral("status"), coordinator.statusMessage()},
            {QStringLiteral("recovery"), optionalText(coordinator.recoveryMessage())},
            {QStringLiteral("details"), optionalText(coordinator.statusDetails())},
            {QStringLiteral("inspectedPage"),
             coordinator.inspectedPage() ? QJsonValue(coordinator.inspectedPage()->title) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("location"), location(coordinator)},
            {QStringLiteral("route"), route(coordinator)}};
}

QJsonObject WorkspaceReport::devices(const WorkspaceCoordinator& coordinator)
{
    const std::optional<SimulatorDevice> selected = coordinator.selectedDevice();
    QJsonArray list;
    for (const SimulatorDevice& listed : coordinator.devices()) {
        QJsonObject entry = device(listed);
        // The test of `selected` has to come first, as reading the udid of an empty optional is
        // undefined. With no selection, all entries say false.
        entry.insert(QStringLiteral("selected"), selected && selected->udid == listed.udid);
        list.append(entry);
    }
    return {{QStringLiteral("ok"), true}, {QStringLiteral("devices"), list}};
}

QJsonObject WorkspaceReport::certificate(const WantedCertificate& certificate)
{
    // The time is converted to UTC before it is written, so the text ends in Z and does not depend
    // on the machine's time zone: 01:00 at UTC+1 becomes 00:00:00Z. An invalid time gives an empty
    // string.
    return {{QStringLiteral("subject"), certificate.subject},
            {QStringLiteral("fingerprint"), certificate.fingerprint},
            {QStringLiteral("expiresAt"), certificate.expiresAt.toUTC().toString(Qt::ISODate)}};
}

QJsonObject WorkspaceReport::certificates(const WorkspaceCoordinator& coordinator)
{
    QJsonArray list;
    for (const WantedCertificate& wanted : coordinator.localDevelopment().certificates)
        list.append(certificate(wanted));
    // An empty list is still a successful reply.
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("certificates"), list},
            {QStringLiteral("mkcertAuthority"), optionalText(coordinator.mkcertAuthority())},
            {QStringLiteral("status"), coordinator.statusMessage()}};
}

QJsonObject WorkspaceReport::checks(const WorkspaceCoordinator& coordinator)
{
    QJsonArray rows;
    // The rows keep the coordinator's order. That order matters, because the step of a blocked row
    // refers to the rows above it.
    for (const SetupCheck& check : coordinator.setupChecks()) {
        const QString action = rawValue(check.recoveryAction);
        rows.append(QJsonObject{
            {QStringLiteral("id"), sandlark::rawValue(check.id)},
            {QStringLiteral("title"), check.title},
            {QStringLiteral("detail"), check.detail},
            {QStringLiteral("state"), rawValue(check.state)},
            {QStringLiteral("action"), action.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(action)},
            {QStringLiteral("actionTitle"), optionalText(buttonTitle(check.recoveryAction))},
            {QStringLiteral("step"), step(check)}});
    }
    const bool ready = allRequirementsSatisfied(coordinator.setupChecks());
    // "ok" follows readiness, so an incomplete setup reads as a failed command. There is no
    // "status" in this report, so a caller that marks it with ReplyContract::failed has to give
    // the message itself.
    return {{QStringLiteral("ok"), ready}, {QStringLiteral("ready"), ready}, {QStringLiteral("checks"), rows}};
}

QString WorkspaceReport::setupSummary(const WorkspaceCoordinator& coordinator)
{
    const QList<SetupCheck>& checks = coordinator.setupChecks();
    // Blocked rows count as well as failed ones: with seven checks, one failed and two blocked,
    // the text says "3 of 7 checks not passed". The opening words are fixed, so the sentence fits
    // only while a check is still open.
    const auto open = std::count_if(checks.begin(), checks.end(),
                                    [](const SetupCheck& check) { return check.state != SetupCheckState::passed; });
    return QStringLiteral("Setup incomplete: %1 of %2 checks not passed").arg(open).arg(checks.size());
}

QJsonObject WorkspaceReport::failure(const QString& code, const QString& status, const std::optional<QString>& recovery)
{
    return ReplyContract::failure(code, status, recovery);
}

QJsonObject WorkspaceReport::failure(const QString& code, const Error& error)
{
    QJsonObject report = failure(code, error.description(), error.recoverySuggestion());
    // The pointer form of dynamic_cast gives null for other errors instead of throwing. It depends
    // on the error arriving by reference: passed by value as an Error, it would lose its
    // candidates.
    if (const auto* unmatched = dynamic_cast<const DeviceMatchError*>(&error)) {
        QJsonArray candidates;
        for (const SimulatorDevice& candidate : unmatched->candidates())
            candidates.append(device(candidate));
        // Added for a device match error even when the list is empty, and left out for other
        // errors, so a script can tell the two cases apart.
        report.insert(QStringLiteral("candidates"), candidates);
    }
    return report;
}

} // namespace sandlark
