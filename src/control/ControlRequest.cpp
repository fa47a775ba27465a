/*
 * Turns a control request into its JSON message and back. Reading goes from the general to the
 * particular: the version, the command's name, the type and size of each member, the rules between
 * members, and last what the single command needs. The first rule broken throws a
 * ControlProtocolError, so a caller gets either a request that met them all or none. Writing
 * checks nothing and leaves out what is not set, which the reader takes as not given. Both
 * directions take the command names from one table, so they cannot drift apart.
 */
#include "control/ControlRequest.h"

#include "control/ControlProtocol.h"
#include "control/ControlProtocolError.h"

#include <QJsonArray>
#include <QJsonValue>

#include <array>
#include <cmath>
#include <utility>

namespace sandlark {

namespace {

// Searched in both directions, so each command and each name may stand here once. The count is
// part of the type: a new command needs its row and a higher count, and a row beyond the count
// does not compile. A command without a row would be written with an empty name, which the reader
// refuses as unknown.
const std::array<std::pair<ControlCommand, const char*>, 21> commandNames{{
    {ControlCommand::start, "start"},
    {ControlCommand::reload, "reload"},
    {ControlCommand::stop, "stop"},
    {ControlCommand::status, "status"},
    {ControlCommand::devices, "devices"},
    {ControlCommand::projects, "projects"},
    {ControlCommand::check, "check"},
    {ControlCommand::locationSet, "location-set"},
    {ControlCommand::locationClear, "location-clear"},
    {ControlCommand::locationRoute, "location-route"},
    {ControlCommand::capture, "capture"},
    {ControlCommand::recordStart, "record-start"},
    {ControlCommand::recordStop, "record-stop"},
    {ControlCommand::certificateAdd, "certificate-add"},
    {ControlCommand::certificateList, "certificate-list"},
    {ControlCommand::certificateRemove, "certificate-remove"},
    {ControlCommand::resetPermissions, "reset-permissions"},
    {ControlCommand::link, "link"},
    {ControlCommand::show, "show"},
    {ControlCommand::quit, "quit"},
    {ControlCommand::cancelRun, "cancel-run"},
}};

// Texts are short; a longer one is not a device name, an address or a path.
constexpr qsizetype maxTextLength = 8192;
// Lists name a few devices; a long one is not.
constexpr qsizetype maxListLength = 64;

// Runs before any other member is looked at, since another version may give the members another
// meaning.
void checkVersion(const QJsonObject& message)
{
    const QJsonValue version = message.value(QLatin1String("version"));
    if (version.isUndefined())
        throw ControlProtocolError::unsupportedVersion(QStringLiteral("(none)"));
    // Numbers are compared as doubles: 1 and 1.0 pass, 1.5 does not. The string "1" is refused as
    // well.
    if (!version.isDouble() || version.toDouble() != ControlProtocol::version) {
        // Echoes what the peer sent: 7 gives 7, the string "1" keeps its quotes, true gives "(not
        // a number)". A string is cut to 20 characters so that the error stays short.
        const QString given = version.isDouble()   ? QString::number(version.toDouble())
                              : version.isString() ? QStringLiteral("\"%1\"").arg(version.toString().left(20))
                                                   : QStringLiteral("(not a number)");
        throw ControlProtocolError::unsupportedVersion(given);
    }
}

// Null counts as absent. An empty string counts as given, so it also satisfies require().
std::optional<QString> optionalText(const QJsonObject& message, const char* key)
{
    const QJsonValue value = message.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw ControlProtocolError::malformed(QStringLiteral("\"%1\" must be a string").arg(QLatin1String(key)));
    // Counted in UTF-16 units, not bytes: 8192 pass, 8193 are refused.
    if (value.toString().size() > maxTextLength)
        throw ControlProtocolError::invalidArgument(
            QStringLiteral("\"%1\" is longer than %2 characters.").arg(QLatin1String(key)).arg(maxTextLength));
    return value.toString();
}

// A list of short texts; none when absent.
QStringList textList(const QJsonObject& message, const char* key)
{
    const QJsonValue value = message.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw ControlProtocolError::malformed(
            QStringLiteral("\"%1\" must be a list of strings").arg(QLatin1String(key)));
    const QJsonArray items = value.toArray();
    // Tested before the loop, so an overlong list is refused without looking at its items.
    if (items.size() > maxListLength)
        throw ControlProtocolError::invalidArgument(
            QStringLiteral("\"%1\" lists more than %2 items.").arg(QLatin1String(key)).arg(maxListLength));
    // Order, duplicates and empty texts are kept as sent; one bad item refuses the whole list.
    QStringList texts;
    for (const QJsonValue item : items) {
        if (!item.isString())
            throw ControlProtocolError::malformed(
                QStringLiteral("\"%1\" must be a list of strings").arg(QLatin1String(key)));
        if (item.toString().size() > maxTextLength)
            throw ControlProtocolError::invalidArgument(QStringLiteral("\"%1\" holds a text longer than %2 characters.")
                                                            .arg(QLatin1String(key))
                                                            .arg(maxTextLength));
        texts.append(item.toString());
    }
    return texts;
}

// Checks the type alone. The range depends on the member, so the caller tests it.
std::optional<double> optionalNumber(const QJsonObject& message, const char* key)
{
    const QJsonValue value = message.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw ControlProtocolError::malformed(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
    return value.toDouble();
}

// Tells about presence, not content: the caller passes whether the member was given, and the key
// serves the error text.
void require(bool present, const char* key, ControlCommand command)
{
    if (!present)
        throw ControlProtocolError::invalidArgument(
            QStringLiteral("The %1 command needs \"%2\".").arg(rawValue(command), QLatin1String(key)));
}

} // namespace

QString rawValue(ControlCommand command)
{
    for (const auto& [value, name] : commandNames) {
        if (value == command)
            return QString::fromLatin1(name);
    }
    return {};
}

// The match is exact, case included: "Start" is not a command.
std::optional<ControlCommand> controlCommandFromRawValue(const QString& rawValue)
{
    for (const auto& [value, name] : commandNames) {
        if (rawValue == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

// The bounds themselves are valid: 90 and -180 pass, 90.5 as a latitude does not. NaN and
// infinities fail.
bool isValidCoordinate(const Coordinate& coordinate)
{
    return std::isfinite(coordinate.latitude) && std::isfinite(coordinate.longitude) &&
           std::abs(coordinate.latitude) <= 90 && std::abs(coordinate.longitude) <= 180;
}

QJsonObject toJson(const ControlRequest& request)
{
    QJsonObject message{{QStringLiteral("version"), ControlProtocol::version},
                        {QStringLiteral("command"), rawValue(request.command)}};
    if (request.device)
        message.insert(QStringLiteral("device"), *request.device);
    if (request.url)
        message.insert(QStringLiteral("url"), *request.url);
    if (request.coordinate) {
        message.insert(QStringLiteral("latitude"), request.coordinate->latitude);
        message.insert(QStringLiteral("longitude"), request.coordinate->longitude);
    }
    if (request.file)
        message.insert(QStringLiteral("file"), *request.file);
    if (request.speed)
        message.insert(QStringLiteral("speed"), *request.speed);
    // Tests whether a value is set, not the value: an explicit false is sent, so the receiver can
    // tell it from no answer.
    if (request.waitForServer)
        message.insert(QStringLiteral("waitForServer"), *request.waitForServer);
    if (request.name)
        message.insert(QStringLiteral("name"), *request.name);
    if (request.project)
        message.insert(QStringLiteral("project"), *request.project);
    if (request.projectData) {
        // A project that yields no JSON is left out, and the receiver then sees a request without
        // one.
        if (const auto project = toJson(*request.projectData))
            message.insert(QStringLiteral("projectData"), *project);
    }
    if (!request.devices.isEmpty())
        message.insert(QStringLiteral("devices"), QJsonArray::fromStringList(request.devices));
    // False is not written, because the reader's default for a missing member is the same.
    if (request.allDevices)
        message.insert(QStringLiteral("allDevices"), true);
    return message;
}

ControlRequest controlRequestFromJson(const QJsonObject& message)
{
    checkVersion(message);
    const QJsonValue commandValue = message.value(QLatin1String("command"));
    if (!commandValue.isString())
        throw ControlProtocolError::malformed(QStringLiteral("\"command\" must be a string"));
    const std::optional<ControlCommand> command = controlCommandFromRawValue(commandValue.toString());
    // The unknown name goes back in the error, cut to 100 characters.
    if (!command)
        throw ControlProtocolError::unknownCommand(commandValue.toString().left(100));

    ControlRequest request;
    request.command = *command;
    request.device = optionalText(message, "device");
    request.url = optionalText(message, "url");
    request.file = optionalText(message, "file");
    request.speed = optionalNumber(message, "speed");
    request.name = optionalText(message, "name");
    request.project = optionalText(message, "project");
    const QJsonValue projectData = message.value(QLatin1String("projectData"));
    // A missing or null project is fine, but one that is present and unreadable refuses the
    // request, rather than starting without it.
    if (!projectData.isUndefined() && !projectData.isNull()) {
        request.projectData = projectFromJson(projectData);
        if (!request.projectData)
            throw ControlProtocolError::invalidArgument(QStringLiteral("\"projectData\" is not a readable project."));
    }
    request.devices = textList(message, "devices");
    const QJsonValue all = message.value(QLatin1String("allDevices"));
    if (all.isBool())
        request.allDevices = all.toBool();
    else if (!all.isUndefined() && !all.isNull())
        throw ControlProtocolError::malformed(QStringLiteral("\"allDevices\" must be true or false"));
    // Counts the ways of naming devices that are in use. "device" with "allDevices": true makes 2
    // and is refused; none at all makes 0 and passes. An empty "devices" list and a false
    // "allDevices" count as not used.
    if (int(request.device.has_value()) + int(!request.devices.isEmpty()) + int(request.allDevices) > 1)
        throw ControlProtocolError::invalidArgument(
            QStringLiteral("\"device\", \"devices\" and \"allDevices\" go one at a time."));
    const QJsonValue wait = message.value(QLatin1String("waitForServer"));
    if (wait.isBool())
        request.waitForServer = wait.toBool();
    else if (!wait.isUndefined() && !wait.isNull())
        throw ControlProtocolError::malformed(QStringLiteral("\"waitForServer\" must be true or false"));
    const std::optional<double> latitude = optionalNumber(message, "latitude");
    const std::optional<double> longitude = optionalNumber(message, "longitude");
    // Must come before the coordinate is built: once both are known to be given or both absent,
    // testing the latitude alone is enough to read the two.
    if (latitude.has_value() != longitude.has_value())
        throw ControlProtocolError::invalidArgument(QStringLiteral("A location needs both latitude and longitude."));
    if (latitude) {
        request.coordinate = Coordinate{*latitude, *longitude};
        if (!isValidCoordinate(*request.coordinate))
            throw ControlProtocolError::invalidArgument(
                QStringLiteral("The latitude must be between -90 and 90 and the longitude between -180 and 180."));
    }
    // Applies to whichever command carries a speed. Zero is refused along with negative numbers.
    if (request.speed && !(std::isfinite(*request.speed) && *request.speed > 0))
        throw ControlProtocolError::invalidArgument(QStringLiteral("The speed must be a positive number."));

    // Looks only for what is missing; members the command has no use for are kept, not refused.
    switch (request.command) {
    case ControlCommand::locationSet:
        // Naming the latitude is enough, as one without the other was refused above.
        require(request.coordinate.has_value(), "latitude", request.command);
        break;
    case ControlCommand::locationRoute:
        require(request.file.has_value(), "file", request.command);
        break;
    case ControlCommand::link:
        require(request.url.has_value(), "url", request.command);
        break;
    case ControlCommand::certificateAdd:
        require(request.file.has_value(), "file", request.command);
        break;
    case ControlCommand::certificateRemove:
        require(request.name.has_value(), "name", request.command);
        break;
    default:
        break;
    }
    return request;
}

} // namespace sandlark
