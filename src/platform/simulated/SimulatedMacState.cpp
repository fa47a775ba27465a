/*
 * Turns a simulated Mac's state into JSON text and back, supplies the state a document starts
 * from, and makes the small changes of state that booting, opening pages, faults and quitting
 * Safari need. Reading lays a document over the defaults: a nested reader checks each object's
 * types, notes every member asked for and then throws on a member nobody asked for. Writing must
 * therefore use exactly the names that reading knows, or the program would refuse its own output.
 * Time never advances by itself here; callers pass the current milliseconds when starting a boot
 * and again when settling it.
 */
#include "platform/simulated/SimulatedMacState.h"

#include "platform/simulated/JsonTextWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sandlark {

namespace {

// NaN is tested first because every comparison with it is false, so std::clamp would hand it
// straight back. An infinity needs no such test: it lands on the nearer limit.
double clampedCoordinate(double value) {
    return std::isnan(value) ? 0.0 : std::clamp(value, -simulatedGeometryLimit, simulatedGeometryLimit);
}

// Unlike a coordinate, a length has zero as its lower bound, so a width of -5 becomes 0 while an x
// of -5 stays as it is.
double clampedLength(double value) {
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, simulatedGeometryLimit);
}

} // namespace

Point clampedToSimulatedRange(Point point) {
    return {clampedCoordinate(point.x), clampedCoordinate(point.y)};
}

Size clampedToSimulatedRange(Size size) {
    return {clampedLength(size.width), clampedLength(size.height)};
}

Rect clampedToSimulatedRange(Rect rect) {
    return {clampedCoordinate(rect.x), clampedCoordinate(rect.y), clampedLength(rect.width),
            clampedLength(rect.height)};
}

namespace {

// How many single-character edits turn one word into the other.
qsizetype editDistance(const QString& from, const QString& to) {
    // Two rows of the edit table are enough. While row i is worked out, previous[j] holds the cost
    // of turning the first i - 1 characters of `from` into the first j characters of `to`.
    QList<qsizetype> previous(to.size() + 1);
    // From an empty prefix, reaching j characters takes j insertions. This row is also the answer
    // when `from` is empty, since the loop below then never runs.
    for (qsizetype j = 0; j <= to.size(); ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= from.size(); ++i) {
        QList<qsizetype> current(to.size() + 1);
        // Reaching an empty word from i characters takes i deletions.
        current[0] = i;
        for (qsizetype j = 1; j <= to.size(); ++j) {
            // Letters that differ only in case cost nothing, so "URL" is at distance 0 from "url"
            // and will be suggested for it.
            const qsizetype substitution = previous[j - 1] + (from[i - 1].toLower() == to[j - 1].toLower() ? 0 : 1);
            // The three choices are deleting a character of `from`, inserting one of `to`, and
            // substituting or keeping the current pair.
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        previous = std::move(current);
    }
    // The finished row was moved into `previous` at the end of the last pass, so the result is
    // read from there.
    return previous[to.size()];
}

// The known member closest to `key`, when one is close enough to be what was meant.
QString nearestKey(const QString& key, const QStringList& known) {
    QString nearest;
    // One more than the largest distance accepted, because the test below is strict. Keys shorter
    // than 12 characters allow 3 edits, and longer ones a third of their length: a 24-character
    // key allows 8.
    qsizetype best = std::max<qsizetype>(3, key.size() / 3) + 1;
    for (const QString& candidate : known) {
        const qsizetype distance = editDistance(key, candidate);
        // On a tie the earlier candidate stays, which for Reader means the member that was read
        // first.
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    // Still empty when no candidate came close enough; the caller then leaves the suggestion out.
    return nearest;
}

// The identifier carries the version with dashes in place of dots: "18.2" gives an identifier
// ending in "iOS-18-2", while the name and version keep the dot.
SimulatedRuntime iosRuntime(const QString& version, const QString& build) {
    QString dashed = version;
    dashed.replace(QLatin1Char('.'), QLatin1Char('-'));
    return {QStringLiteral("com.apple.CoreSimulator.SimRuntime.iOS-") + dashed,
            QStringLiteral("iOS ") + version,
            version,
            build,
            QStringLiteral("iOS"),
            true};
}

// Leaves the window's position and size alone, because the position depends on the device's place
// in the list; defaults() fills in both afterwards.
SimulatedDevice makeDevice(const QString& udid, const QString& name, const QString& runtime, const QString& type) {
    SimulatedDevice result;
    result.udid = udid;
    result.name = name;
    result.runtimeIdentifier = runtime;
    result.deviceTypeIdentifier = QStringLiteral("com.apple.CoreSimulator.SimDeviceType.") + type;
    return result;
}

// Reading: every member optional, a member of the wrong type makes the whole document unreadable.
class Reader {
public:
    // `where` is the dotted path put before a member's name in error messages: empty for the whole
    // document, "devices." inside a device and "devices.pages." inside one of its pages. Array
    // positions are not part of it.
    explicit Reader(QJsonObject object, QString where = {}) : m_object(std::move(object)), m_where(std::move(where)) {}

    // The target's type picks the convert() overload. The target must already hold its default,
    // since an absent member leaves it untouched.
    template <typename T> void read(const char* key, T& target) const {
        // Noted before the lookup, so that absent members are also known and can be offered as the
        // correction of a misspelt one.
        m_known.append(QLatin1String(key));
        const QJsonValue value = m_object.value(QLatin1String(key));
        // Undefined means that the member is absent. An explicit null is not undefined: it goes on
        // to convert(), where the optional targets accept it and the others throw.
        if (value.isUndefined())
            return;
        convert(value, key, target);
    }

    // A misspelt member would otherwise leave its default in place silently (a ready Mac, say).
    void refuseUnknown() const {
        // Call this after the last read() on the object, because a member not yet asked for counts
        // as unknown. The keys come in sorted order, and the first unknown one ends the reading.
        for (const QString& key : m_object.keys()) {
            if (m_known.contains(key))
                continue;
            const QString nearest = nearestKey(key, m_known);
            // A page with the member "titel" is reported as "devices.pages.titel" with "title"
            // suggested, two edits away. Passing all three texts to one arg() call keeps a "%3"
            // inside the document's own key from being replaced in its turn.
            throw SimulatedStateError(
                QStringLiteral("The simulated Mac's state has an unknown member \u201C%1%2\u201D%3.")
                    .arg(m_where, key,
                         nearest.isEmpty() ? QString()
                                           : QStringLiteral(" (did you mean %1?)").arg(nearest)));
        }
    }

private:
    // Being noreturn lets the convert() overloads check the type, call this and carry on without a
    // return or an else branch.
    [[noreturn]] void fail(const char* key) const {
        throw SimulatedStateError(
            QStringLiteral("The simulated Mac's state has a member \u201C%1%2\u201D of the wrong type.")
                .arg(m_where, QLatin1String(key)));
    }
    QJsonObject object(const QJsonValue& value, const char* key) const {
        if (!value.isObject())
            fail(key);
        return value.toObject();
    }
    // Throws when the value is not an object. The child keeps its own list of known members, so
    // each nested object needs its own refuseUnknown() call.
    Reader child(const QJsonValue& value, const char* key) const {
        return Reader(object(value, key), m_where + QLatin1String(key) + QLatin1Char('.'));
    }

    // Nothing is coerced: 0, 1 and "true" are all of the wrong type for a boolean.
    void convert(const QJsonValue& value, const char* key, bool& target) const {
        if (!value.isBool())
            fail(key);
        target = value.toBool();
    }
    // JSON has a single number type, so the type check alone does not tell whole numbers from
    // fractions. toInt() yields 0 for a number that is not whole or does not fit an int.
    void convert(const QJsonValue& value, const char* key, int& target) const {
        if (!value.isDouble())
            fail(key);
        target = value.toInt();
    }
    void convert(const QJsonValue& value, const char* key, qint64& target) const {
        if (!value.isDouble())
            fail(key);
        // Taken as an integer rather than through a double, which could not hold every whole
        // number above 2^53 exactly.
        target = value.toInteger();
    }
    void convert(const QJsonValue& value, const char* key, double& target) const {
        if (!value.isDouble())
            fail(key);
        target = value.toDouble();
    }
    void convert(const QJsonValue& value, const char* key, QString& target) const {
        if (!value.isString())
            fail(key);
        target = value.toString();
    }
    void convert(const QJsonValue& value, const char* key, std::optional<double>& target) const {
        // Null clears the value, whereas leaving the member out keeps what the target held.
        if (value.isNull()) {
            target.reset();
            return;
        }
        double number = 0;
        // Goes through the plain double overload, so the type check and its error message are the
        // same as for a required number.
        convert(value, key, number);
        target = number;
    }
    void convert(const QJsonValue& value, const char* key, std::optional<SimulatedRoute>& target) const {
        if (value.isNull()) {
            target.reset();
            return;
        }
        const Reader r = child(value, key);
        // Built from a fresh route, not from the one the target may hold, so members left out take
        // the route's own defaults.
        SimulatedRoute route;
        r.read("speed", route.speed);
        r.read("distance", route.distance);
        r.read("interval", route.interval);
        r.read("waypoints", route.waypoints);
        // Assigning before the check for unknown members is harmless: if that throws, fromJson()
        // abandons the whole state it was filling.
        target = std::move(route);
        r.refuseUnknown();
    }
    void convert(const QJsonValue& value, const char* key, std::optional<QString>& target) const {
        if (value.isNull()) {
            target.reset();
            return;
        }
        QString text;
        convert(value, key, text);
        target = text;
    }
    void convert(const QJsonValue& value, const char* key, QMap<QString, QString>& target) const {
        const QJsonObject members = object(value, key);
        // The document's titles replace the earlier ones rather than being merged with them.
        target.clear();
        for (auto it = members.begin(); it != members.end(); ++it) {
            if (!it.value().isString())
                fail(key);
            target.insert(it.key(), it.value().toString());
        }
    }
    // Each device's window first stands at its place's default position, which its own member may replace.
    void convert(const QJsonValue& value, const char* key, QList<SimulatedDevice>& target) const {
        if (!value.isArray())
            fail(key);
        // A list in the document replaces the default list as a whole, so an empty array gives a
        // Mac without devices.
        target.clear();
        for (const QJsonValue& element : value.toArray()) {
            SimulatedDevice device;
            // The devices appended so far give this one's index. It must be set before the
            // conversion, which overwrites only the members present: a second device whose
            // windowPosition holds just an x of 5 ends at (5, 110).
            device.windowPosition = SimulatedMacState::defaultWindowPosition(target.size());
            convert(element, key, device);
            target.append(std::move(device));
        }
    }
    // Covers the lists without an overload of their own, including lists of strings. For devices
    // the non-template overload above is an equally good match and therefore wins.
    template <typename T> void convert(const QJsonValue& value, const char* key, QList<T>& target) const {
        if (!value.isArray())
            fail(key);
        target.clear();
        for (const QJsonValue& element : value.toArray()) {
            // A new value for each element, so nothing carries over from the one before it.
            T item{};
            convert(element, key, item);
            target.append(std::move(item));
        }
    }
    void convert(const QJsonValue& value, const char* key, Point& target) const {
        const Reader r = child(value, key);
        r.read("x", target.x);
        r.read("y", target.y);
        // Clamped after both reads, so an axis kept from the target is brought into range as well.
        // JSON cannot express NaN, but it can hold a number such as 1e300, which ends at the
        // limit.
        target = clampedToSimulatedRange(target);
        r.refuseUnknown();
    }
    void convert(const QJsonValue& value, const char* key, Size& target) const {
        const Reader r = child(value, key);
        r.read("width", target.width);
        r.read("height", target.height);
        // Here a negative width or height from the document becomes 0.
        target = clampedToSimulatedRange(target);
        r.refuseUnknown();
    }
    void convert(const QJsonValue& value, const char* key, Rect& target) const {
        const Reader r = child(value, key);
        r.read("x", target.x);
        r.read("y", target.y);
        r.read("width", target.width);
        r.read("height", target.height);
        target = clampedToSimulatedRange(target);
        r.refuseUnknown();
    }
    void convert(const QJsonValue& value, const char* key, SimulatedScreen& target) const {
        const Reader r = child(value, key);
        r.read("name", target.name);
        r.read("frame", target.frame);
        // Has to stand between the two reads: without a visibleFrame member the whole screen is
        // visible, and one that gives only a height takes its other three values from the frame
        // just read.
        target.visibleFrame = target.frame;
        r.read("visibleFrame", target.visibleFrame);
        r.refuseUnknown();
    }
    void convert(const QJsonValue& value, const char* key, SimulatedRuntime& target) const {
        const Reader r = child(value, key);
        r.read("identifier", target.identifier);
        r.read("name", target.name);
        r.read("version", target.version);
        r.read("buildversion", target.buildVersion);
        r.read("platform", target.platform);
        r.read("isAvailable", target.isAvailable);
        r.refuseUnknown();
    }
    void convert(const QJsonValue& value, const char* key, SimulatedPage& target) const {
        const Reader r = child(value, key);
        r.read("id", target.id);
        r.read("url", target.url);
        r.read("title", target.title);
        r.refuseUnknown();
    }
    void convert(const QJsonValue& value, const char* key, SimulatedDevice& target) const {
        const Reader r = child(value, key);
        // Set before the reads so that a windowSize member can replace it, wholly or by one side.
        // Keep it equal to the size that defaults() gives its devices.
        target.windowSize = {402, 874};
        r.read("udid", target.udid);
        r.read("name", target.name);
        r.read("runtime", target.runtimeIdentifier);
        r.read("deviceTypeIdentifier", target.deviceTypeIdentifier);
        r.read("state", target.state);
        r.read("bootCompletesAtMs", target.bootCompletesAtMs);
        r.read("isAvailable", target.isAvailable);
        r.read("location", target.location);
        r.read("route", target.route);
        r.read("pages", target.pages);
        r.read("shownInSimulator", target.shownInSimulator);
        r.read("rootCertificates", target.rootCertificates);
        r.read("locationPermissions", target.locationPermissions);
        r.read("statusBarOverrides", target.statusBarOverrides);
        r.read("windowPosition", target.windowPosition);
        r.read("windowSize", target.windowSize);
        r.refuseUnknown();
    }
    void convert(const QJsonValue& value, const char* key, SimulatedInspectorWindow& target) const {
        const Reader r = child(value, key);
        r.read("id", target.id);
        r.read("deviceUdid", target.deviceUdid);
        r.read("pageId", target.pageId);
        r.read("title", target.title);
        r.read("position", target.position);
        r.read("size", target.size);
        r.refuseUnknown();
    }
    void convert(const QJsonValue& value, const char* key, SimulatedFault& target) const {
        const Reader r = child(value, key);
        r.read("command", target.command);
        r.read("remaining", target.remaining);
        r.read("status", target.status);
        r.read("message", target.message);
        // The JSON name differs from the field's name, as it also does for a device's "runtime"
        // and a runtime's "buildversion".
        r.read("stdout", target.output);
        r.refuseUnknown();
    }

    QJsonObject m_object;
    // Mutable because read() is const, which lets the nested readers be const locals.
    mutable QStringList m_known;
    QString m_where;
};

// The toJson() overloads build Qt objects for the small parts of the state, while the write()
// overloads further down stream devices as text. A member added to either needs a matching read()
// in Reader.
QJsonObject toJson(const Point& point) {
    return {{"x", point.x}, {"y", point.y}};
}
QJsonObject toJson(const Size& size) {
    return {{"width", size.width}, {"height", size.height}};
}
QJsonObject toJson(const Rect& rect) {
    return {{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}
QJsonObject toJson(const SimulatedScreen& screen) {
    return {{"name", screen.name}, {"frame", toJson(screen.frame)}, {"visibleFrame", toJson(screen.visibleFrame)}};
}
QJsonObject toJson(const SimulatedRuntime& runtime) {
    return {{"identifier", runtime.identifier}, {"name", runtime.name},
            {"version", runtime.version},       {"buildversion", runtime.buildVersion},
            {"platform", runtime.platform},     {"isAvailable", runtime.isAvailable}};
}
// A missing number is written as null rather than left out; Reader turns the null back into an
// empty optional.
void writeOptional(JsonTextWriter& json, const std::optional<double>& number) {
    if (number)
        json.number(*number);
    else
        json.null();
}
void write(JsonTextWriter& json, const Point& point) {
    json.beginObject();
    json.key("x");
    json.number(point.x);
    json.key("y");
    json.number(point.y);
    json.endObject();
}
void write(JsonTextWriter& json, const Size& size) {
    json.beginObject();
    json.key("width");
    json.number(size.width);
    json.key("height");
    json.number(size.height);
    json.endObject();
}
// Null stands for having no route, which differs from a route object whose numbers are all null.
void write(JsonTextWriter& json, const std::optional<SimulatedRoute>& route) {
    if (!route) {
        json.null();
        return;
    }
    json.beginObject();
    json.key("speed");
    writeOptional(json, route->speed);
    json.key("distance");
    writeOptional(json, route->distance);
    json.key("interval");
    writeOptional(json, route->interval);
    json.key("waypoints");
    json.strings(route->waypoints);
    json.endObject();
}
void write(JsonTextWriter& json, const SimulatedPage& page) {
    json.beginObject();
    json.key("id");
    json.integer(page.id);
    json.key("url");
    json.string(page.url);
    json.key("title");
    json.string(page.title);
    json.endObject();
}
// Must write the same members as Reader's device overload reads. One forgotten here would come
// back as its default after a save and load, without any error.
void write(JsonTextWriter& json, const SimulatedDevice& device) {
    json.beginObject();
    json.key("udid");
    json.string(device.udid);
    json.key("name");
    json.string(device.name);
    json.key("runtime");
    json.string(device.runtimeIdentifier);
    json.key("deviceTypeIdentifier");
    json.string(device.deviceTypeIdentifier);
    json.key("state");
    json.string(device.state);
    json.key("bootCompletesAtMs");
    json.integer(device.bootCompletesAtMs);
    json.key("isAvailable");
    json.boolean(device.isAvailable);
    // Null keeps "no location" apart from a location that is an empty string.
    json.key("location");
    if (device.location)
        json.string(*device.location);
    else
        json.null();
    json.key("route");
    write(json, device.route);
    json.key("pages");
    json.beginArray();
    for (const SimulatedPage& page : device.pages)
        write(json, page);
    json.endArray();
    json.key("shownInSimulator");
    json.boolean(device.shownInSimulator);
    json.key("rootCertificates");
    json.strings(device.rootCertificates);
    json.key("locationPermissions");
    json.strings(device.locationPermissions);
    json.key("statusBarOverrides");
    json.strings(device.statusBarOverrides);
    json.key("windowPosition");
    write(json, device.windowPosition);
    json.key("windowSize");
    write(json, device.windowSize);
    json.endObject();
}
QJsonObject toJson(const SimulatedInspectorWindow& window) {
    return {{"id", window.id},       {"deviceUdid", window.deviceUdid},     {"pageId", window.pageId},
            {"title", window.title}, {"position", toJson(window.position)}, {"size", toJson(window.size)}};
}
QJsonObject toJson(const SimulatedFault& fault) {
    return {{"command", fault.command},
            {"remaining", fault.remaining},
            {"status", fault.status},
            {"message", fault.message},
            {"stdout", fault.output}};
}
template <typename T> QJsonArray toJsonArray(const QList<T>& list) {
    QJsonArray array;
    for (const T& item : list)
        array.append(toJson(item));
    return array;
}

} // namespace

// Also the base that fromJson() lays a document over, so changing a value here changes what every
// document that omits the member means.
SimulatedMacState SimulatedMacState::defaults() {
    SimulatedMacState state;
    state.screens = {{QStringLiteral("Built-in Retina Display"), {0, 0, 1512, 982}, {0, 0, 1512, 949}}};
    const SimulatedRuntime ios18 = iosRuntime(QStringLiteral("18.2"), QStringLiteral("22C150"));
    const SimulatedRuntime ios17 = iosRuntime(QStringLiteral("17.5"), QStringLiteral("21F79"));
    const SimulatedRuntime watch = {QStringLiteral("com.apple.CoreSimulator.SimRuntime.watchOS-11-2"),
                                    QStringLiteral("watchOS 11.2"),
                                    QStringLiteral("11.2"),
                                    QStringLiteral("22S99"),
                                    QStringLiteral("watchOS"),
                                    true};
    const SimulatedRuntime tv = {QStringLiteral("com.apple.CoreSimulator.SimRuntime.tvOS-18-2"),
                                 QStringLiteral("tvOS 18.2"),
                                 QStringLiteral("18.2"),
                                 QStringLiteral("22K154"),
                                 QStringLiteral("tvOS"),
                                 true};
    state.runtimes = {ios18, ios17, watch, tv};
    state.devices = {
        makeDevice(QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001"), QStringLiteral("iPhone 16 Pro"),
                   ios18.identifier, QStringLiteral("iPhone-16-Pro")),
        makeDevice(QStringLiteral("A1B2C3D4-0002-4000-8000-000000000002"), QStringLiteral("iPhone 16"),
                   ios18.identifier, QStringLiteral("iPhone-16")),
        makeDevice(QStringLiteral("A1B2C3D4-0003-4000-8000-000000000003"), QStringLiteral("iPad Air 11-inch (M2)"),
                   ios18.identifier, QStringLiteral("iPad-Air-11-inch-M2")),
        makeDevice(QStringLiteral("A1B2C3D4-0004-4000-8000-000000000004"), QStringLiteral("iPhone 15"),
                   ios17.identifier, QStringLiteral("iPhone-15")),
        makeDevice(QStringLiteral("A1B2C3D4-0005-4000-8000-000000000005"), QStringLiteral("iPad (10th generation)"),
                   ios17.identifier, QStringLiteral("iPad-10th-generation")),
        makeDevice(QStringLiteral("A1B2C3D4-0006-4000-8000-000000000006"),
                   QStringLiteral("Apple Watch Series 10 (46mm)"), watch.identifier,
                   QStringLiteral("Apple-Watch-Series-10-46mm")),
    };
    // The position follows the index: the first device's window stands at (400, 80) and the
    // sixth's at (550, 230).
    for (qsizetype i = 0; i < state.devices.size(); ++i) {
        state.devices[i].windowPosition = defaultWindowPosition(i);
        state.devices[i].windowSize = {402, 874};
    }
    return state;
}

// Each window stands 30 to the right of and 30 below the one before, so no two devices share a
// default position. Index 2 gives (460, 140).
Point SimulatedMacState::defaultWindowPosition(qsizetype index) {
    return {double(400 + 30 * index), double(80 + 30 * index)};
}

// Throws SimulatedStateError on text that does not parse, on a top level that is not an object,
// and on a wrong type or unknown member at any depth. The state is returned only when everything
// was read, so callers never see a partly filled one.
SimulatedMacState SimulatedMacState::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw SimulatedStateError(
            QStringLiteral("The simulated Mac's state is not a JSON object (%1).")
                .arg(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object")));
    // Members may be left out freely; the document "{}" gives exactly the defaults.
    SimulatedMacState state = defaults();
    const Reader r(document.object());
    r.read("osMajorVersion", state.osMajorVersion);
    r.read("osMinorVersion", state.osMinorVersion);
    r.read("osPatchVersion", state.osPatchVersion);
    r.read("architecture", state.architecture);
    r.read("xcodeInstalled", state.xcodeInstalled);
    r.read("xcodeVersion", state.xcodeVersion);
    r.read("xcodeBuildVersion", state.xcodeBuildVersion);
    r.read("simctlAvailable", state.simctlAvailable);
    r.read("developerDirectory", state.developerDirectory);
    r.read("administratorDeclines", state.administratorDeclines);
    r.read("jsonDeviceListEmpty", state.jsonDeviceListEmpty);
    r.read("developMenuOmits", state.developMenuOmits);
    r.read("accessibilityTrusted", state.accessibilityTrusted);
    r.read("grantsTrustWhenPrompted", state.grantsTrustWhenPrompted);
    r.read("trustPromptsShown", state.trustPromptsShown);
    r.read("safariInstalled", state.safariInstalled);
    r.read("safariRunning", state.safariRunning);
    r.read("safariDeveloperFeatures", state.safariDeveloperFeatures);
    r.read("safariLaunchFailure", state.safariLaunchFailure);
    r.read("safariProcessIdentifier", state.safariProcessIdentifier);
    r.read("safariWindowPosition", state.safariWindowPosition);
    r.read("safariWindowSize", state.safariWindowSize);
    r.read("developMenuOpen", state.developMenuOpen);
    r.read("openDeviceMenu", state.openDeviceMenu);
    r.read("simulatorRunning", state.simulatorRunning);
    r.read("simulatorProcessIdentifier", state.simulatorProcessIdentifier);
    r.read("frontmostApplication", state.frontmostApplication);
    r.read("openedAddresses", state.openedAddresses);
    r.read("pageTitles", state.pageTitles);
    r.read("bootDelayMilliseconds", state.bootDelayMilliseconds);
    r.read("nextIdentifier", state.nextIdentifier);
    r.read("screens", state.screens);
    r.read("runtimes", state.runtimes);
    r.read("devices", state.devices);
    r.read("inspectorWindows", state.inspectorWindows);
    r.read("faults", state.faults);
    // Has to follow all the reads above. A new member of the state needs its read() before this
    // line, or documents that contain it are refused.
    r.refuseUnknown();
    return state;
}

QByteArray SimulatedMacState::toJson() const {
    QJsonObject titles;
    for (auto it = pageTitles.begin(); it != pageTitles.end(); ++it)
        titles.insert(it.key(), it.value());
    // Holds everything but the devices, which are appended as text below. The calls to
    // sandlark::toJson are qualified because this member function's own name hides the free
    // overloads.
    const QJsonObject object{
        {"osMajorVersion", osMajorVersion},
        {"osMinorVersion", osMinorVersion},
        {"osPatchVersion", osPatchVersion},
        {"architecture", architecture},
        {"xcodeInstalled", xcodeInstalled},
        {"xcodeVersion", xcodeVersion},
        {"xcodeBuildVersion", xcodeBuildVersion},
        {"simctlAvailable", simctlAvailable},
        {"developerDirectory", developerDirectory},
        {"administratorDeclines", administratorDeclines},
        {"jsonDeviceListEmpty", jsonDeviceListEmpty},
        {"developMenuOmits", QJsonArray::fromStringList(developMenuOmits)},
        {"accessibilityTrusted", accessibilityTrusted},
        {"grantsTrustWhenPrompted", grantsTrustWhenPrompted},
        {"trustPromptsShown", trustPromptsShown},
        {"safariInstalled", safariInstalled},
        {"safariRunning", safariRunning},
        {"safariDeveloperFeatures", safariDeveloperFeatures},
        {"safariLaunchFailure", safariLaunchFailure},
        {"safariProcessIdentifier", safariProcessIdentifier},
        {"safariWindowPosition", sandlark::toJson(safariWindowPosition)},
        {"safariWindowSize", sandlark::toJson(safariWindowSize)},
        {"developMenuOpen", developMenuOpen},
        {"openDeviceMenu", openDeviceMenu},
        {"simulatorRunning", simulatorRunning},
        {"simulatorProcessIdentifier", simulatorProcessIdentifier},
        {"frontmostApplication", frontmostApplication},
        {"openedAddresses", QJsonArray::fromStringList(openedAddresses)},
        {"pageTitles", titles},
        {"bootDelayMilliseconds", bootDelayMilliseconds},
        {"nextIdentifier", nextIdentifier},
        {"screens", toJsonArray(screens)},
        {"runtimes", toJsonArray(runtimes)},
        {"inspectorWindows", toJsonArray(inspectorWindows)},
        {"faults", toJsonArray(faults)},
    };
    QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // The devices, most of a large state, are written straight, one line each, as the last member.
    const qsizetype closing = text.lastIndexOf('}');
    // Reopens the finished object: its closing brace is the last one in the text, and the line
    // break before it goes too, so that a comma can follow the last member. The object above is
    // never empty, so that comma is always valid.
    text.truncate(closing);
    while (text.endsWith('\n'))
        text.chop(1);
    text += ",\n    \"devices\": [";
    // One writer serves all the devices and is cleared before each, so its text holds a single
    // device at a time.
    JsonTextWriter json;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        json.clear();
        write(json, devices[i]);
        // Room for devices of about the first one's length, instead of growing the text step by step.
        if (i == 0)
            text.reserve(text.size() + (json.text().size() + 10) * devices.size() + 16);
        // The comma goes before every device but the first, which leaves none after the last.
        // Without devices, the array is just its two brackets on separate lines.
        text += i == 0 ? "\n        " : ",\n        ";
        text += json.text();
    }
    // Closes the array and then the object whose brace was cut off above.
    text += "\n    ]\n}\n";
    return text;
}

// Gives the first device with that udid, or null. The pointer leads into the list itself, so
// adding or removing devices can leave it dangling. Iterating without const first separates a list
// shared with another copy of the state, so writes through the pointer reach this state alone.
SimulatedDevice* SimulatedMacState::device(const QString& udid) {
    for (SimulatedDevice& candidate : devices) {
        if (candidate.udid == udid)
            return &candidate;
    }
    return nullptr;
}

const SimulatedDevice* SimulatedMacState::device(const QString& udid) const {
    return const_cast<SimulatedMacState*>(this)->device(udid);
}

// Null when no runtime has the identifier; a device may name one that the list lacks, so callers
// must check.
const SimulatedRuntime* SimulatedMacState::runtime(const QString& identifier) const {
    for (const SimulatedRuntime& candidate : runtimes) {
        if (candidate.identifier == identifier)
            return &candidate;
    }
    return nullptr;
}

QString SimulatedMacState::runtimeDisplayName(const QString& runtimeIdentifier) const {
    if (const SimulatedRuntime* known = runtime(runtimeIdentifier); known && !known->name.isEmpty())
        return known->name;
    // For an unknown runtime, or one without a name, the part after the last dot stands in: an
    // identifier ending in ".iOS-18-2" shows as "iOS-18-2".
    return runtimeIdentifier.section(QLatin1Char('.'), -1);
}

// Completes the boots that are due. With a delay of 500, a boot started at 1000 is still under way
// at 1499 and done at 1500.
void SimulatedMacState::settle(qint64 nowMs) {
    // Reads through the const view so that a state shared with a cached copy is copied only when it changes.
    for (qsizetype i = 0; i < std::as_const(devices).size(); ++i) {
        // Don't read this reference after the writes below: they may give the list new storage,
        // and it would still show the old device.
        const SimulatedDevice& candidate = std::as_const(devices)[i];
        if (candidate.state == QLatin1String("Booting") && candidate.bootCompletesAtMs <= nowMs) {
            devices[i].state = QStringLiteral("Booted");
            devices[i].bootCompletesAtMs = 0;
        }
    }
}

// Const because it reads only the delay and changes the device passed in. A delay of zero or less
// boots the device at once, with no need for settle(); the device's earlier state is not checked.
void SimulatedMacState::startBoot(SimulatedDevice& target, qint64 nowMs) const {
    if (bootDelayMilliseconds > 0) {
        target.state = QStringLiteral("Booting");
        target.bootCompletesAtMs = nowMs + bootDelayMilliseconds;
    } else {
        target.state = QStringLiteral("Booted");
        target.bootCompletesAtMs = 0;
    }
}

qint64 SimulatedMacState::openPage(SimulatedDevice& target, const QString& url) {
    // The counter is saved with the state, so numbering goes on after a reload instead of reusing
    // identifiers. With the counter at 7, the page gets 7 and the next identifier is 8.
    const qint64 id = nextIdentifier++;
    // The title stays empty when pageTitles has no entry for exactly this url.
    target.pages.append({id, url, pageTitles.value(url)});
    return id;
}

// Uses up one occurrence of the first live fault for the command. A fault with 2 remaining is
// returned by two calls and is gone for the third, which then finds a later fault for the same
// command or nothing.
std::optional<SimulatedFault> SimulatedMacState::takeFault(const QString& command) {
    for (qsizetype i = 0; i < faults.size(); ++i) {
        // Entries that a document lists with no occurrences left are passed over and stay in the
        // list.
        if (faults[i].command != command || faults[i].remaining <= 0)
            continue;
        // Copied before the count drops and the entry may be removed, so the returned fault still
        // shows the count from before this use.
        const SimulatedFault fault = faults[i];
        if (--faults[i].remaining <= 0)
            faults.removeAt(i);
        return fault;
    }
    return std::nullopt;
}

QString SimulatedMacState::defaultPageTitle(const QString& url) {
    const QUrl parsed(url);
    // An address without a host, such as about:blank, serves as its own title.
    if (parsed.host().isEmpty())
        return url;
    QString path = parsed.path();
    // A bare root path adds nothing to the host, so it is dropped. Scheme, port, query and
    // fragment never reach the title.
    if (path == QLatin1String("/"))
        path.clear();
    return parsed.host() + path;
}

// An installed Xcode is not enough: the developer directory must not lie under the command line
// tools. Only the start of the path is compared, so folders below that directory count as well.
bool SimulatedMacState::xcodeSelected() const {
    return xcodeInstalled && !developerDirectory.startsWith(QLatin1String(commandLineToolsDirectory));
}

// Clears what lives only as long as Safari runs, including its open menus and every inspector
// window. The devices keep their pages, and Safari's window keeps its position and size.
void SimulatedMacState::quitSafari() {
    safariRunning = false;
    developMenuOpen = false;
    openDeviceMenu.clear();
    inspectorWindows.clear();
    developMenuOmits.clear();
    // Another application in front, such as the Simulator, stays there; if it was Safari, nothing
    // is in front afterwards.
    if (frontmostApplication == QLatin1String("com.apple.Safari"))
        frontmostApplication.clear();
}

} // namespace sandlark
