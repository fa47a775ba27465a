/*
 * Answers lookups and carries out application commands against the state held by the store.
 * Lookups derive their answer from read(); launches, activations, quits and opened addresses are
 * functions passed to update(), which change the state and hand back a result. What runs and what
 * is frontmost live in that state, so one method's change shows in the next lookup. A
 * SimulatedStateError becomes an empty answer or false, except in openApplication, which does not
 * catch it.
 */
#include "platform/simulated/SimulatedApplicationServices.h"

#include "platform/simulated/SimulatedDesktop.h"

namespace sandlark {

namespace {

const QString safariIdentifier = QLatin1String(SimulatedDesktop::safariBundleIdentifier);
const QString simulatorIdentifier = QLatin1String(SimulatedDesktop::simulatorBundleIdentifier);

// Starts the application at `path`; returns the failure reason, empty on success.
QString launch(SimulatedMacState& state, const QString& path, bool activates) {
    // Used in the failure message: "/Applications/Foo.app" gives "Foo.app", while a path ending in
    // a slash gives an empty name, so the message shows the whole path.
    const QString name = path.section(QLatin1Char('/'), -1);
    if (path == QLatin1String(SimulatedDesktop::safariPath) && state.safariInstalled) {
        // Returned before anything changes, so a failing launch leaves the running flag and the
        // frontmost application as they were.
        if (!state.safariLaunchFailure.isEmpty())
            return state.safariLaunchFailure;
        state.safariRunning = true;
        if (activates)
            state.frontmostApplication = safariIdentifier;
        return {};
    }
    // Xcode opens (and shows nothing of its own on the simulated desktop).
    if (path == QLatin1String("/Applications/Xcode.app") && state.xcodeInstalled) {
        // No running flag is set, and runningApplications has no case for Xcode, so opening it
        // shows just in the frontmost application.
        if (activates)
            state.frontmostApplication = QStringLiteral("com.apple.dt.Xcode");
        return {};
    }
    // The Simulator has no installed flag of its own here; it can be launched when Xcode is
    // installed.
    if (path == QLatin1String(SimulatedDesktop::simulatorPath) && state.xcodeInstalled) {
        state.simulatorRunning = true;
        if (activates)
            state.frontmostApplication = simulatorIdentifier;
        return {};
    }
    return QStringLiteral("The application \u201C%1\u201D can\u2019t be opened because it could not be found.")
        .arg(name.isEmpty() ? path : name);
}

} // namespace

SimulatedApplicationServices::SimulatedApplicationServices(SimulatedMacStore store) : m_store(std::move(store)) {}

QList<RunningApplication> SimulatedApplicationServices::runningApplications(const QString& bundleIdentifier) const {
    try {
        const SimulatedMacState state = m_store.read();
        if (bundleIdentifier == safariIdentifier && state.safariRunning)
            return {{state.safariProcessIdentifier, safariIdentifier}};
        if (bundleIdentifier == simulatorIdentifier && state.simulatorRunning)
            return {{state.simulatorProcessIdentifier, simulatorIdentifier}};
    } catch (const SimulatedStateError&) {
    }
    return {};
}

// The path is taken by value because a coroutine keeps its own copy of it, where a reference could
// outlive the caller's string.
Task<void> SimulatedApplicationServices::openApplication(QString path, bool activates) {
    const QString failure = m_store.update([&](SimulatedMacState& state) { return launch(state, path, activates); });
    if (!failure.isEmpty())
        throw SimulatedLaunchError(failure);
    // Nothing is awaited; this statement is what makes the function a coroutine.
    co_return;
}

// The handle must match the running application in both bundle and process identifier, so a stale
// handle changes nothing and gives false. The second argument has no effect.
bool SimulatedApplicationServices::activate(const RunningApplication& application, bool) {
    try {
        return m_store.update([&application](SimulatedMacState& state) {
            const bool safari = application.bundleIdentifier == safariIdentifier && state.safariRunning &&
                                application.processIdentifier == state.safariProcessIdentifier;
            const bool simulator = application.bundleIdentifier == simulatorIdentifier && state.simulatorRunning &&
                                   application.processIdentifier == state.simulatorProcessIdentifier;
            if (!safari && !simulator)
                return false;
            state.frontmostApplication = application.bundleIdentifier;
            return true;
        });
    } catch (const SimulatedStateError&) {
        return false;
    }
}

bool SimulatedApplicationServices::terminate(const RunningApplication& application) {
    try {
        return m_store.update([&application](SimulatedMacState& state) {
            // A handle for any application but Safari, the Simulator included, is refused here.
            if (application.bundleIdentifier != safariIdentifier || !state.safariRunning ||
                application.processIdentifier != state.safariProcessIdentifier)
                return false;
            state.quitSafari();
            return true;
        });
    } catch (const SimulatedStateError&) {
        return false;
    }
}

// Goes by what is installed, not by what runs.
std::optional<QString> SimulatedApplicationServices::applicationPath(const QString& bundleIdentifier) const {
    try {
        const SimulatedMacState state = m_store.read();
        if (bundleIdentifier == QLatin1String("com.apple.dt.Xcode") && state.xcodeInstalled)
            return QStringLiteral("/Applications/Xcode.app");
        if (bundleIdentifier == safariIdentifier && state.safariInstalled)
            return QString::fromLatin1(SimulatedDesktop::safariPath);
        if (bundleIdentifier == simulatorIdentifier && state.xcodeInstalled)
            return QString::fromLatin1(SimulatedDesktop::simulatorPath);
    } catch (const SimulatedStateError&) {
    }
    return std::nullopt;
}

bool SimulatedApplicationServices::openAddress(const QUrl& address) {
    // An address such as "example.com" parses as a valid relative URL without a scheme, so
    // validity alone would let it through.
    if (!address.isValid() || address.scheme().isEmpty())
        return false;
    try {
        m_store.update([&address](SimulatedMacState& state) { state.openedAddresses.append(address.toString()); });
        return true;
    } catch (const SimulatedStateError&) {
        return false;
    }
}

} // namespace sandlark
