#pragma once

#include "core/Error.h"
#include "core/Geometry.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace sandlark {

// The state of the simulated Mac could not be read (unreadable file, bad JSON, a lock never obtained).
class SimulatedStateError : public Error {
public:
    explicit SimulatedStateError(QString detail) : m_detail(std::move(detail)) {}
    QString description() const override { return m_detail; }

private:
    QString m_detail;
};

// Window and screen geometry stays within this many points of the origin (sizes between 0 and it), whatever
// a state file or a caller gives, so that no conversion to whole pixels later can overflow. Not a number
// counts as 0.
inline constexpr double simulatedGeometryLimit = 1.0e6;
Point clampedToSimulatedRange(Point point);
Size clampedToSimulatedRange(Size size);
Rect clampedToSimulatedRange(Rect rect);

struct SimulatedRuntime {
    QString identifier; // com.apple.CoreSimulator.SimRuntime.iOS-18-2
    QString name;       // iOS 18.2
    QString version;    // 18.2
    QString buildVersion;
    QString platform; // iOS, watchOS, tvOS
    bool isAvailable = true;
    bool operator==(const SimulatedRuntime&) const = default;
};

// A page open in the device's Safari. An empty title reads as the page's host and path.
struct SimulatedPage {
    qint64 id = 0;
    QString url;
    QString title;
    bool operator==(const SimulatedPage&) const = default;
};

// A route given with `simctl location … start`: its options as given and its waypoints in order.
struct SimulatedRoute {
    std::optional<double> speed;    // metres per second
    std::optional<double> distance; // metres between position updates
    std::optional<double> interval; // seconds between position updates
    QStringList waypoints;          // "latitude,longitude" as given
    bool operator==(const SimulatedRoute&) const = default;
};

struct SimulatedDevice {
    QString udid;
    QString name;
    QString runtimeIdentifier;
    QString deviceTypeIdentifier;
    QString state = QStringLiteral("Shutdown"); // "Shutdown", "Booting" or "Booted"
    qint64 bootCompletesAtMs = 0;               // while "Booting": when the boot ends (ms since the epoch)
    bool isAvailable = true;
    std::optional<QString> location; // "latitude,longitude" as given to simctl
    std::optional<SimulatedRoute> route; // the route it travels, until the location is set or cleared
    QList<SimulatedPage> pages;
    bool shownInSimulator = false; // the Simulator application has a window for it
    // SHA-256 fingerprints (lower-case hex of the DER) of the root certificates added to its keychain.
    QStringList rootCertificates;
    // Bundle identifiers whose location permission has been decided (allowed or denied) on the device.
    QStringList locationPermissions;
    // The arguments of the last `simctl status_bar … override` ("--time", "9:41", …), until cleared.
    QStringList statusBarOverrides;
    // Accessibility coordinates (top-left origin). Read without one, a device stands where its place in the
    // list puts it (defaultWindowPosition), so that the devices' windows never all sit at one place.
    Point windowPosition;
    Size windowSize;
    bool operator==(const SimulatedDevice&) const = default;
};

struct SimulatedInspectorWindow {
    qint64 id = 0;
    QString deviceUdid;
    qint64 pageId = 0;
    QString title;
    Point position; // accessibility coordinates (top-left origin)
    Size size;
    bool operator==(const SimulatedInspectorWindow&) const = default;
};

// Makes the next `remaining` runs of `command` fail: they print `output` on standard output and `message`
// on standard error and exit with `status`. Commands: "list-devices", "list-runtimes", "boot", "bootstatus",
// "openurl", "location", "keychain", "privacy", "erase", "find", "xcodebuild", "open", "xcode-select",
// "osascript", "screenshot", "recordVideo", "status_bar".
struct SimulatedFault {
    QString command;
    int remaining = 1;
    int status = 1;
    QString message;
    QString output;
    bool operator==(const SimulatedFault&) const = default;
};

struct SimulatedScreen {
    QString name;
    Rect frame; // window-system coordinates (bottom-left origin, y up)
    Rect visibleFrame;
    bool operator==(const SimulatedScreen&) const = default;
};

// The whole simulated Mac: its tools, devices, applications and windows. A plain value; the store reads and
// writes it as one JSON document in which every member is optional (a missing member keeps its default).
struct SimulatedMacState {
    int osMajorVersion = 15;
    int osMinorVersion = 2;
    int osPatchVersion = 0;
    QString architecture = QStringLiteral("arm64");

    bool xcodeInstalled = true;
    QString xcodeVersion = QStringLiteral("Xcode 16.2");
    QString xcodeBuildVersion = QStringLiteral("Build version 16C5032a");
    bool simctlAvailable = true; // only with Xcode installed
    // What `xcode-select -p` prints: Xcode's developer folder, or "/Library/Developer/CommandLineTools"
    // (then the tools that need Xcode are missing, as on a Mac that selected the Command Line Tools).
    QString developerDirectory = QStringLiteral("/Applications/Xcode.app/Contents/Developer");
    // The user cancels the administrator prompt that `osascript … with administrator privileges` shows.
    bool administratorDeclines = false;
    // `simctl list -j devices` lists no device, while the text listing still shows them.
    bool jsonDeviceListEmpty = false;

    bool accessibilityTrusted = true;
    bool grantsTrustWhenPrompted = false; // the user allows access when the system asks
    int trustPromptsShown = 0;

    bool safariInstalled = true;
    bool safariRunning = false;
    bool safariDeveloperFeatures = true; // Safari shows its Develop menu
    QString safariLaunchFailure;         // non-empty: launching Safari fails with this reason
    qint64 safariProcessIdentifier = 4101;
    Point safariWindowPosition{80, 60};
    Size safariWindowSize{1100, 760};
    bool developMenuOpen = false;
    QString openDeviceMenu; // udid of the device whose Develop submenu is open
    // Booted devices the Develop menu leaves out until Safari quits and starts again.
    QStringList developMenuOmits;

    bool simulatorRunning = false;
    qint64 simulatorProcessIdentifier = 4102;

    QString frontmostApplication;      // bundle identifier
    QStringList openedAddresses;       // addresses handed to the system, oldest first
    QMap<QString, QString> pageTitles; // title of a page by its address, for pages opened from now on
    int bootDelayMilliseconds = 0;
    qint64 nextIdentifier = 1;

    QList<SimulatedScreen> screens;
    QList<SimulatedRuntime> runtimes;
    QList<SimulatedDevice> devices;
    QList<SimulatedInspectorWindow> inspectorWindows;
    QList<SimulatedFault> faults;

    bool operator==(const SimulatedMacState&) const = default;

    // A ready Mac: Xcode 16.2, iOS 18.2 and 17.5 runtimes (plus watchOS and tvOS), a few iPhones and iPads and a
    // watch, all shut down; Safari installed with developer features on, not running; trusted.
    static SimulatedMacState defaults();
    // Throws SimulatedStateError when the text is not a JSON object or a member has the wrong type.
    static SimulatedMacState fromJson(const QByteArray& json);
    QByteArray toJson() const;

    SimulatedDevice* device(const QString& udid);
    const SimulatedDevice* device(const QString& udid) const;
    const SimulatedRuntime* runtime(const QString& identifier) const;
    QString runtimeDisplayName(const QString& runtimeIdentifier) const;
    // Ends the boots whose time has come.
    void settle(qint64 nowMs);
    // Starts booting the device (immediately booted without a boot delay).
    void startBoot(SimulatedDevice& device, qint64 nowMs) const;
    // Opens a page in the device's Safari (as `openurl` or a tapped link does); returns its id.
    qint64 openPage(SimulatedDevice& device, const QString& url);
    // Takes the fault armed for `command`, if any, counting one run.
    std::optional<SimulatedFault> takeFault(const QString& command);

    static QString defaultPageTitle(const QString& url);
    // Where the window of the device at that place in the list stands unless told: one step down and right of
    // the one before, as the Simulator places windows it opens.
    static Point defaultWindowPosition(qsizetype index);

    static constexpr auto commandLineToolsDirectory = "/Library/Developer/CommandLineTools";
    // Whether the selected developer folder is an Xcode's (and Xcode is installed).
    bool xcodeSelected() const;
    // Safari quits: its windows close, and the Develop menu lists every booted device when it starts again.
    void quitSafari();
};

} // namespace sandlark
