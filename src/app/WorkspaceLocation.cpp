/*
 * Holds a workspace's chosen place, favorites, recents, route draft and travelled route, and
 * carries places and routes to its simulators. An action on several devices runs one sendTo per
 * device through sendToEach; report then joins the outcomes into one status line, while endRouteOn
 * or setActiveRoute adjusts the active route to the devices that succeeded. The variants that take
 * a single device answer with an outcome and leave the workspace's selection and route as they
 * are. Setters signal only a real difference, and setActiveRoute also drives followRoute, which
 * estimates the position by timer. Stored lists are edited directly or through the settings
 * writer, whose result returns by the scheduler.
 */
#include "app/WorkspaceLocation.h"

#include "app/ErrorTexts.h"
#include "core/NameList.h"
#include "core/SamePlace.h"
#include "core/WhenBoth.h"

#include <QFileInfo>

#include <cmath>

namespace sandlark {

namespace {

// The word follows the count: 1 gives "1 waypoint", while 0 and 2 give "0 waypoints" and "2
// waypoints".
QString countText(qsizetype count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

} // namespace

// Members are initialised in the order the class declares them, so m_locationRepository has to be
// declared ahead of m_favorites and m_recents, which load through it.
WorkspaceLocation::WorkspaceLocation(Collaborators collaborators, std::optional<Coordinate> coordinate, QString name)
    : m_host(collaborators.host), m_simulator(collaborators.simulator),
      m_locationRepository(collaborators.locationRepository), m_placeSearch(collaborators.placeSearch),
      m_scheduler(collaborators.scheduler), m_routeRepository(collaborators.routes),
      m_settingsWriter(collaborators.settingsWriter),
      m_selectedCoordinate(std::move(coordinate)), m_selectedLocationName(std::move(name)),
      m_mapSelectionID(QUuid::createUuid()), m_favorites(m_locationRepository.loadFavorites()),
      m_recents(m_locationRepository.loadRecents())
{
    // The route repository may be null. The saved routes are then not loaded, and saveRoute and
    // deleteSavedRoute do nothing.
    if (m_routeRepository)
        m_savedRoutes = m_routeRepository->load();
}

// saveFavorite also uses this text as the name of a place without one; it returns early when no
// place is selected, so the sentence for a missing place cannot become a favorite's name.
QString WorkspaceLocation::selectedCoordinateSummary() const
{
    if (!m_selectedCoordinate)
        return QStringLiteral("No location will be restored");
    return CoordinateFormatter::coordinatePair(*m_selectedCoordinate);
}

// Looks the favorite up by its place, not by an id, so it is found however the place came to be
// selected.
std::optional<StoredLocation> WorkspaceLocation::selectedFavorite() const
{
    if (!m_selectedCoordinate)
        return std::nullopt;
    return findSamePlace(m_favorites, *m_selectedCoordinate);
}

WorkspaceLocation::~WorkspaceLocation()
{
    // The background read holds its own share of the control, so the cancel reaches it even after
    // this object is gone.
    if (m_routeImport)
        m_routeImport->cancel();
}

// Two waypoints are the least that make a route. The check asks for the device in use whatever the
// target is, and an action still under way blocks a start.
bool WorkspaceLocation::canStartRoute() const
{
    return m_host.deviceInUse().has_value() && m_routeDraft.waypoints.size() >= 2 && !m_isLocationWorking;
}

bool WorkspaceLocation::routeRunsOn(const QString& deviceID) const
{
    return m_activeRoute && m_activeRoute->runsOn(deviceID);
}

void WorkspaceLocation::setTarget(Target target)
{
    assign(m_target, target, &WorkspaceLocation::targetChanged);
}

QList<SimulatorDevice> WorkspaceLocation::targetDevices() const
{
    // When all devices are the target but the host lists none in use, this falls through to the
    // single device in use. An empty answer therefore means that there is neither.
    if (m_target == Target::allDevices) {
        if (QList<SimulatorDevice> devices = m_host.devicesInUse(); !devices.isEmpty())
            return devices;
    }
    if (const std::optional<SimulatorDevice> device = m_host.deviceInUse())
        return {*device};
    return {};
}

// Starts from the target and adds travelling devices it misses. With A in use as the target and
// the route on B alone, A is left out and B is returned. With the route on A and B, only A is
// returned and B keeps travelling. With all devices as the target, A and C in use and the route on
// B, the answer is A, C and B.
QList<SimulatorDevice> WorkspaceLocation::routeClearDevices() const
{
    QList<SimulatorDevice> devices;
    const std::optional<SimulatorDevice> inUse = m_host.deviceInUse();
    // Without an active route the device in use still counts, so a clear command can reach it even
    // when this workspace knows of no route there.
    if (m_target == Target::allDevices)
        devices = targetDevices();
    else if (inUse && (!m_activeRoute || m_activeRoute->runsOn(inUse->udid)))
        devices = {*inUse};
    if (!m_activeRoute || (m_target == Target::deviceInUse && !devices.isEmpty()))
        return devices;
    for (const RouteRun::Device& travelling : m_activeRoute->devices) {
        const bool listed = std::any_of(devices.cbegin(), devices.cend(), [&travelling](const SimulatorDevice& device) {
            return device.udid == travelling.id;
        });
        // It travels, so it is booted.
        if (!listed)
            devices.append(SimulatorDevice{travelling.id, travelling.name, {}, {}, std::nullopt, true});
    }
    return devices;
}

// --- The selected place, favorites and recents -----------------------------------------------------

void WorkspaceLocation::selectLocation(const Coordinate& coordinate, const QString& name, bool recenter)
{
    // Place, name and recentring are set before the selection ID is renewed, so whoever reacts to
    // the new ID reads the new selection. The ID changes even when the same place is chosen again,
    // a case in which the setters above signal nothing.
    setSelectedCoordinate(coordinate);
    setSelectedLocationName(name);
    setRecenterMapOnSelection(recenter);
    renewMapSelectionID();
    m_host.persistProfile();
    m_host.setStatus(name, std::nullopt);
}

Task<void> WorkspaceLocation::resolveLocation(PlaceCompletion completion)
{
    // Both ways out reset the working flag. A failed lookup leaves the selected place and its name
    // as they were.
    setIsLocationWorking(true);
    std::optional<ResolvedPlace> place;
    std::exception_ptr error;
    try {
        place = co_await m_placeSearch.resolve(completion);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        m_host.reportProblem(textsOf(error).description);
        setIsLocationWorking(false);
        co_return;
    }
    const QString name = place->name.isEmpty() ? completion.title : place->name;
    selectLocation(place->coordinate, name, true);
    setIsLocationWorking(false);
}

void WorkspaceLocation::saveFavorite()
{
    if (!m_selectedCoordinate)
        return;
    // Read afresh: another instance may have saved this place meanwhile.
    const QList<StoredLocation> stored = m_locationRepository.loadFavorites();
    // The fresh list is taken over even though nothing is saved, so favorites stored elsewhere
    // show up here as well.
    if (findSamePlace(stored, *m_selectedCoordinate)) {
        setFavorites(stored);
        m_host.setStatusMessage(QStringLiteral("Already a favorite"));
        return;
    }
    // A name made of blanks counts as none and is replaced by the coordinate pair.
    QString name = m_selectedLocationName.trimmed();
    if (name.isEmpty())
        name = selectedCoordinateSummary();
    // Copied out of the selection because the edit may run later, on the settings writer, when
    // another place may be selected.
    const Coordinate coordinate = *m_selectedCoordinate;
    changeLocations([name, coordinate](LocationRepository& stored) { return stored.addFavorite(name, coordinate); },
                    &WorkspaceLocation::setFavorites);
    m_host.setStatusMessage(QStringLiteral("Saved favorite"));
}

void WorkspaceLocation::deleteFavorite(const QUuid& id)
{
    changeLocations([id](LocationRepository& stored) { return stored.deleteFavorite(id); },
                    &WorkspaceLocation::setFavorites);
    m_host.setStatusMessage(QStringLiteral("Deleted favorite"));
}

// Called once at least one device has taken the place, so a place that failed on each device does
// not become a recent.
void WorkspaceLocation::recordRecent(const Coordinate& coordinate)
{
    changeLocations([name = m_selectedLocationName, coordinate](
                        LocationRepository& stored) { return stored.recordRecent(name, coordinate); },
                    &WorkspaceLocation::setRecents);
}

// Runs edit on the stored lists and passes the list it returns to apply, one of the setters.
// Without a settings writer both run at once on this object's repository. With one, edit runs
// inside the submitted job and apply follows through the scheduler, so edit must capture values
// and not this object.
void WorkspaceLocation::changeLocations(std::function<QList<StoredLocation>(LocationRepository&)> edit,
                                        void (WorkspaceLocation::*apply)(QList<StoredLocation>))
{
    if (!m_settingsWriter) {
        (this->*apply)(edit(m_locationRepository));
        return;
    }
    // The keys and the limit are copied into the job, which builds its own repository over the
    // writer's store and needs nothing of this object for the edit.
    m_settingsWriter->submit([edit, apply, self = QPointer(this), scheduler = &m_scheduler,
                              favorites = m_locationRepository.favoritesKey(), recents = m_locationRepository.recentsKey(),
                              maxRecents = m_locationRepository.maxRecents()](DefaultsStore& store) {
        LocationRepository stored(store, favorites, recents, maxRecents);
        QList<StoredLocation> list = edit(stored);
        // Only the posted call looks at self, so a list that arrives after this object is gone is
        // dropped. The scheduler is held by plain address and must outlive the submitted jobs.
        scheduler->post([self, apply, list] {
            if (self)
                (self.data()->*apply)(list);
        });
    });
}

// Takes the same two paths as changeLocations. Both use m_routeRepository, the second for its key,
// so callers must have checked that it is not null.
void WorkspaceLocation::changeRoutes(std::function<QList<SavedRoute>(RouteRepository&)> edit)
{
    if (!m_settingsWriter) {
        setSavedRoutes(edit(*m_routeRepository));
        return;
    }
    m_settingsWriter->submit(
        [edit, self = QPointer(this), scheduler = &m_scheduler, key = m_routeRepository->key()](DefaultsStore& store) {
            RouteRepository stored(store, key);
            QList<SavedRoute> list = edit(stored);
            scheduler->post([self, list] {
                if (self)
                    self->setSavedRoutes(list);
            });
        });
}

// The results per device are dropped here; the outcome reaches the user through the status line
// that report writes.
Task<void> WorkspaceLocation::setLocationOnSimulator()
{
    co_await setLocationOnDevices(targetDevices());
}

Task<void> WorkspaceLocation::clearLocationOnSimulator()
{
    co_await clearLocationOnDevices(targetDevices());
}

Task<QList<WorkspaceLocation::DeviceResult>> WorkspaceLocation::setLocationOnDevices(QList<SimulatorDevice> devices)
{
    // Copied before the first suspension: the selection may change while devices boot, and the
    // place recorded as a recent must be the one that was sent.
    const std::optional<Coordinate> coordinate = m_selectedCoordinate;
    if (devices.isEmpty() || !coordinate)
        co_return QList<DeviceResult>{};
    setIsLocationWorking(true);
    const Send send{Action::setLocation, *coordinate, {}, 0};
    const QList<Sent> sent = co_await sendToEach(devices, send);
    const QList<SimulatorDevice> took = succeededOn(sent);
    // One success is enough. If A takes the place and B fails, the place becomes a recent and the
    // route ends on A, but B goes on travelling if it was.
    if (!took.isEmpty()) {
        recordRecent(*coordinate);
        // The devices stand at the place now, so a route they travelled has ended.
        endRouteOn(took);
    }
    const QList<DeviceResult> results = report(sent, QStringLiteral("Set location on "), {});
    setIsLocationWorking(false);
    co_return results;
}

Task<QList<WorkspaceLocation::DeviceResult>> WorkspaceLocation::clearLocationOnDevices(QList<SimulatorDevice> devices)
{
    if (devices.isEmpty())
        co_return QList<DeviceResult>{};
    setIsLocationWorking(true);
    const Send send{Action::clearLocation, {}, {}, 0};
    const QList<Sent> sent = co_await sendToEach(devices, send);
    const QList<SimulatorDevice> took = succeededOn(sent);
    if (!took.isEmpty()) {
        // One cleared device is enough to drop the selected place. It is dropped before the
        // profile is persisted and before the selection ID is renewed, so both steps meet the
        // state without a place.
        setSelectedCoordinate(std::nullopt);
        m_host.persistProfile();
        renewMapSelectionID();
        endRouteOn(took);
    }
    const QList<DeviceResult> results = report(sent, QStringLiteral("Cleared location on "), {});
    setIsLocationWorking(false);
    co_return results;
}

// --- One action on several devices -----------------------------------------------------------------

QList<SimulatorDevice> WorkspaceLocation::succeededOn(const QList<Sent>& sent)
{
    QList<SimulatorDevice> took;
    for (const Sent& one : sent) {
        if (one.result.succeeded)
            took.append(one.result.device);
    }
    return took;
}

// Failures of booting and sending become part of the result, so one device's failure does not
// break off the others' sends. Both parameters are taken by value, since the coroutine needs them
// after each suspension, when a reference to the caller's data might no longer hold.
Task<WorkspaceLocation::Sent> WorkspaceLocation::sendTo(SimulatorDevice device, Send send)
{
    std::exception_ptr error;
    try {
        switch (send.action) {
        case Action::setLocation:
            co_await bootFirst(device, QStringLiteral("set its location"));
            co_await m_simulator.setLocation(device.udid, send.coordinate);
            break;
        case Action::clearLocation:
            co_await bootFirst(device, QStringLiteral("clear its location"));
            co_await m_simulator.clearLocation(device.udid);
            break;
        case Action::startRoute:
            co_await bootFirst(device, QStringLiteral("start the route"));
            co_await m_simulator.startRoute(device.udid, send.route, send.metresPerSecond);
            break;
        case Action::clearRoute:
            // A route travels on a booted device only: ending it needs no boot.
            co_await m_simulator.clearLocation(device.udid);
            break;
        }
    } catch (...) {
        error = std::current_exception();
    }
    // A success carries no status text yet; report composes it, because the wording depends on the
    // action.
    if (!error)
        co_return Sent{DeviceResult{device, true, {}, std::nullopt}, nullptr};
    // The exception travels along with its texts: report needs it for showError when the device is
    // alone, and for the details when there are several.
    FailureTexts texts = m_host.plainTexts(error);
    co_return Sent{DeviceResult{device, false, std::move(texts.status), std::move(texts.recovery)}, error};
}

// One task is made per device and all are handed to whenAll together, instead of each being
// awaited before the next is made. The send is copied into each task.
Task<QList<WorkspaceLocation::Sent>> WorkspaceLocation::sendToEach(QList<SimulatorDevice> devices, Send send)
{
    std::vector<Task<Sent>> sends;
    for (const SimulatorDevice& device : devices)
        sends.push_back(sendTo(device, send));
    QList<Sent> sent = co_await whenAll(std::move(sends));
    co_return sent;
}

// If A takes the place and B fails with "timed out", A's result reads "Set location on A", and the
// shared line holds that success part, then "; ", then "B: timed out". The tail follows the names,
// as in a route's length and speed. Callers return early without devices, so sent is not empty
// here.
QList<WorkspaceLocation::DeviceResult> WorkspaceLocation::report(const QList<Sent>& sent, const QString& lead,
                                                                  const QString& tail)
{
    QList<DeviceResult> results;
    QStringList took;
    QStringList failures;
    QList<DeviceFailureTexts> failed;
    std::optional<QString> recovery;
    for (const Sent& one : sent) {
        DeviceResult result = one.result;
        if (result.succeeded) {
            result.status = lead + result.device.name + tail;
            took.append(result.device.name);
        } else {
            failures.append(result.device.name + QStringLiteral(": ") + result.status);
            failed.append({result.device.name, m_host.plainTexts(one.error)});
            // A single recovery hint goes with the shared line: the first one that a failed device
            // offers.
            if (!recovery)
                recovery = result.recovery;
        }
        results.append(std::move(result));
    }
    // A device alone keeps the lines it always had.
    if (sent.size() == 1 && sent.first().error) {
        showError(sent.first().error);
        return results;
    }
    QString line = took.isEmpty() ? QString() : lead + nameList(took) + tail;
    if (failures.isEmpty()) {
        m_host.setStatus(line, std::nullopt);
        return results;
    }
    // When no device succeeded the line is still empty, and the text starts with the first failure
    // instead of a separator.
    if (!line.isEmpty())
        line += QStringLiteral("; ");
    m_host.reportProblem(line + failures.join(QStringLiteral("; ")), recovery, severalDevicesDetails(failed));
    return results;
}

// Takes the given devices out of the active route. A route on A and B goes on with B when A is
// given, and ends when both are. Devices that do not travel change nothing, as setActiveRoute then
// meets an equal run.
void WorkspaceLocation::endRouteOn(const QList<SimulatorDevice>& devices)
{
    if (!m_activeRoute)
        return;
    // Edited as a copy, so that setActiveRoute can compare it with the present run and signal the
    // change.
    RouteRun run = *m_activeRoute;
    run.devices.removeIf([&devices](const RouteRun::Device& travelling) {
        return std::any_of(devices.cbegin(), devices.cend(),
                           [&travelling](const SimulatorDevice& device) { return device.udid == travelling.id; });
    });
    if (run.devices.isEmpty())
        setActiveRoute(std::nullopt);
    else
        setActiveRoute(std::move(run));
}

// The reason is not passed in but read from the status line, so this must follow the refusal
// before anything else writes there.
QList<WorkspaceLocation::DeviceResult> WorkspaceLocation::refusedOn(const QList<SimulatorDevice>& devices) const
{
    QList<DeviceResult> results;
    for (const SimulatorDevice& device : devices)
        results.append(DeviceResult{device, false, m_host.statusMessage(), std::nullopt});
    return results;
}

// --- On another device -----------------------------------------------------------------------------

namespace {

// A lead such as "walk.gpx" goes in front of the description, with a colon and a space between
// them.
WorkspaceLocation::DeviceOutcome failureOf(const std::exception_ptr& error, const QString& lead = {})
{
    ErrorTexts texts = textsOf(error);
    return {false, lead.isEmpty() ? texts.description : lead + QStringLiteral(": ") + texts.description,
            std::move(texts.recoverySuggestion)};
}

} // namespace

// Uses the device and coordinate handed in, not the selection. It records no recent and does not
// touch the working flag; a failure comes back as an outcome instead of an exception.
Task<WorkspaceLocation::DeviceOutcome> WorkspaceLocation::setLocationOn(SimulatorDevice device, Coordinate coordinate)
{
    std::exception_ptr error;
    try {
        co_await bootQuietly(device);
        co_await m_simulator.setLocation(device.udid, coordinate);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return failureOf(error);
    co_return DeviceOutcome{true, QStringLiteral("Set location on ") + device.name, std::nullopt};
}

Task<WorkspaceLocation::DeviceOutcome> WorkspaceLocation::clearLocationOn(SimulatorDevice device)
{
    std::exception_ptr error;
    try {
        co_await bootQuietly(device);
        co_await m_simulator.clearLocation(device.udid);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return failureOf(error);
    co_return DeviceOutcome{true, QStringLiteral("Cleared location on ") + device.name, std::nullopt};
}

Task<WorkspaceLocation::DeviceOutcome> WorkspaceLocation::startRouteOn(SimulatorDevice device, QString path,
                                                                        double metresPerSecond)
{
    // isfinite is needed for NaN, which compares false with both limits and would pass the range
    // check. The speed is checked before the file is read, and the waypoints are counted before
    // the device boots, so a refused route costs no boot.
    if (!std::isfinite(metresPerSecond) || metresPerSecond < RouteLimits::minSpeed ||
        metresPerSecond > RouteLimits::maxSpeed)
        co_return DeviceOutcome{false,
                                QStringLiteral("A route's speed must lie between %1 and %2 m/s.")
                                    .arg(RouteLimits::minSpeed)
                                    .arg(RouteLimits::maxSpeed),
                                std::nullopt};
    std::optional<Route> route;
    std::exception_ptr error;
    // Made apart from the co_await: g++ 12 mishandles a capturing lambda in the awaited expression.
    auto work = [path] {
        // Reading and simplifying both happen in the background, on a copy of the path. fitWithin
        // keeps the waypoints within the number one start command carries.
        return Route{RouteSimplifier::fitWithin(RouteFileReader::readFile(path).waypoints,
                                                RouteLimits::maxCommandLineWaypoints)
                         .waypoints};
    };
    try {
        Route read = co_await runInBackground(m_scheduler, std::move(work), &m_routeFileReader);
        route = std::move(read);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return failureOf(error, QFileInfo(path).fileName());
    // Without an error the route has been filled, so it can be dereferenced. The count is that of
    // the simplified waypoints.
    if (route->waypoints.size() < 2)
        co_return DeviceOutcome{
            false, QStringLiteral("A route needs at least two waypoints; this one has %1.").arg(route->waypoints.size()),
            std::nullopt};
    try {
        co_await bootQuietly(device);
        co_await m_simulator.startRoute(device.udid, *route, metresPerSecond);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return failureOf(error);
    // The length is measured on the simplified waypoints, since those are what the device travels.
    co_return DeviceOutcome{true,
                            QStringLiteral("Route running on %1: %2 at %3")
                                .arg(device.name, RouteFormatter::lengthText(RouteGeometry::length(route->waypoints)),
                                     RouteFormatter::speedText(metresPerSecond)),
                            std::nullopt};
}

// bootFirst without the status line: for a device other than the workspace's.
Task<void> WorkspaceLocation::bootQuietly(SimulatorDevice device)
{
    // Judged by the copy handed in; the simulator is not asked again.
    if (device.isBooted())
        co_return;
    // The host hears of the boot only after the wait has ended, and the caller's command follows
    // after that.
    co_await m_simulator.boot(device);
    co_await m_simulator.waitUntilBooted(device.udid);
    m_host.deviceBooted();
}

// A device that is not booted cannot take a location: it is booted first, and the status line says so.
Task<void> WorkspaceLocation::bootFirst(SimulatorDevice device, QString purpose)
{
    if (device.isBooted())
        co_return;
    // The purpose has to fit after "to": with a device named A and "set its location", the line
    // reads "Booting A to set its location". A booted device leaves the status line alone.
    m_host.setStatus(QStringLiteral("Booting %1 to %2").arg(device.name, purpose), std::nullopt);
    co_await m_simulator.boot(device);
    co_await m_simulator.waitUntilBooted(device.udid);
    m_host.deviceBooted();
}

// --- The route draft -------------------------------------------------------------------------------

void WorkspaceLocation::setRouteDraft(const Route& route)
{
    // One waypoint out of range refuses the whole route, and both the draft and its note stay as
    // they were.
    for (const Coordinate& waypoint : route.waypoints) {
        if (!isValidWaypoint(waypoint))
            return;
    }
    // The note tells of the import a draft came from, so a new draft drops it; adoptImportedRoute
    // writes its own after this call. Adding, moving or removing a waypoint keeps the note.
    setRouteNote({});
    replaceRouteDraft(route);
}

void WorkspaceLocation::addRouteWaypoint(const Coordinate& waypoint)
{
    if (!isValidWaypoint(waypoint))
        return;
    // Changed as a copy, as in the two methods below: an edit made in place would leave assign
    // without an old value to compare, and nothing would be signalled.
    Route route = m_routeDraft;
    route.waypoints.append(waypoint);
    replaceRouteDraft(std::move(route));
}

void WorkspaceLocation::moveRouteWaypoint(qsizetype index, const Coordinate& waypoint)
{
    // With three waypoints the index runs from 0 to 2; -1 and 3 are ignored.
    if (index < 0 || index >= m_routeDraft.waypoints.size() || !isValidWaypoint(waypoint))
        return;
    Route route = m_routeDraft;
    route.waypoints[index] = waypoint;
    replaceRouteDraft(std::move(route));
}

// May leave fewer than two waypoints. The draft allows that; canStartRoute, routeMayStart and
// saveRoute do the counting.
void WorkspaceLocation::removeRouteWaypoint(qsizetype index)
{
    if (index < 0 || index >= m_routeDraft.waypoints.size())
        return;
    Route route = m_routeDraft;
    route.waypoints.removeAt(index);
    replaceRouteDraft(std::move(route));
}

void WorkspaceLocation::setRouteSpeed(double metresPerSecond)
{
    // A speed out of range is ignored, not clamped, and the present one stays. NaN needs the
    // separate check because both comparisons are false for it.
    if (!std::isfinite(metresPerSecond) || metresPerSecond < RouteLimits::minSpeed ||
        metresPerSecond > RouteLimits::maxSpeed)
        return;
    assign(m_routeSpeed, metresPerSecond, &WorkspaceLocation::routeSpeedChanged);
}

Task<void> WorkspaceLocation::importRoute(QString path)
{
    const std::optional<ImportedRoute> imported = co_await readRouteFile(path);
    // Nothing imported means that the read failed, which readRouteFile has reported, or that it
    // was cancelled. The draft stays in both cases.
    if (imported)
        adoptImportedRoute(*imported, QFileInfo(path).fileName());
}

Task<std::optional<WorkspaceLocation::ImportedRoute>> WorkspaceLocation::readRouteFile(QString path)
{
    // A new file replaces the one still being read.
    cancelRouteImport();
    // Each read gets a control of its own, shared by this coroutine, the background work and
    // m_routeImport. The member stands for the read that is current, while the local share tells
    // this coroutine whether it still is.
    const auto control = std::make_shared<WorkControl>();
    m_routeImport = control;
    const QString fileName = QFileInfo(path).fileName();
    // The first progress line comes after one interval, so a file read sooner than that shows
    // none.
    m_importProgressTimer = m_scheduler.after(importProgressInterval, [self = QPointer(this), fileName] {
        if (self)
            self->showImportProgress(fileName);
    });
    setIsLocationWorking(true);
    std::optional<ImportedRoute> route;
    std::exception_ptr error;
    // Made apart from the co_await: g++ 12 mishandles a capturing lambda in the awaited expression.
    auto work = [path, control] {
        // The size is kept from before the simplification, because the note compares it with the
        // number of waypoints left.
        const Route read = RouteFileReader::readFile(path, control.get());
        return ImportedRoute{read.waypoints.size(),
                             RouteSimplifier::fitWithin(read.waypoints, RouteLimits::maxCommandLineWaypoints,
                                                        control.get())};
    };
    try {
        ImportedRoute read = co_await runInBackground(m_scheduler, std::move(work), &m_routeFileReader);
        route = std::move(read);
    } catch (const WorkCancelled&) {
    } catch (...) {
        error = std::current_exception();
    }
    // If a second file was opened during this read, cancelRouteImport has cancelled this control
    // and m_routeImport, the timer and the working flag now belong to the second read. So this one
    // leaves without touching them. The control is asked, not the exception, as the work may have
    // finished just before the cancel.
    if (control->isCancelled())
        co_return std::nullopt;
    m_routeImport.reset();
    m_importProgressTimer = {};
    if (error)
        showRouteFileError(error, fileName);
    setIsLocationWorking(false);
    co_return route;
}

void WorkspaceLocation::cancelRouteImport()
{
    if (!m_routeImport)
        return;
    // The cancel goes out before the share is dropped, for afterwards the control cannot be
    // reached from here. The timer and the working flag are reset here because the cancelled
    // coroutine leaves them alone.
    m_routeImport->cancel();
    m_routeImport.reset();
    m_importProgressTimer = {};
    setIsLocationWorking(false);
}

// The name is taken by value: the call comes from the timer's own callback, and setting a new
// timer below may release that callback together with the name it captured.
void WorkspaceLocation::showImportProgress(QString fileName)
{
    // A tick that arrives after the read has ended stops the chain here.
    if (!m_routeImport)
        return;
    const int percent = m_routeImport->percent();
    // A figure is shown from 0 to 99 only: 42 gives "Reading the route in walk.gpx: 42%", while -1
    // or 100 gives the line without a percentage.
    if (percent < 0 || percent >= 100)
        m_host.setStatusMessage(QStringLiteral("Reading the route in ") + fileName);
    else
        m_host.setStatusMessage(QStringLiteral("Reading the route in %1: %2%").arg(fileName).arg(percent));
    m_importProgressTimer = m_scheduler.after(importProgressInterval, [self = QPointer(this), fileName] {
        if (self)
            self->showImportProgress(fileName);
    });
}

void WorkspaceLocation::adoptImportedRoute(const ImportedRoute& imported, const QString& fileName)
{
    const RouteSimplifier::Fitted& fitted = imported.fitted;
    setRouteDraft(Route{fitted.waypoints});
    const QString length = RouteFormatter::lengthText(RouteGeometry::length(fitted.waypoints));
    // A file of 12000 points fitted to 500 gets the note about simplifying, with the tolerance to
    // one decimal. A file of 12 points that all stay gets "12 waypoints from walk.gpx".
    if (fitted.waypoints.size() < imported.pointCount) {
        setRouteNote(QStringLiteral("%1 points in %2, simplified to %3 waypoints (within %4 m) so that the "
                                    "simulator can take them")
                         .arg(imported.pointCount)
                         .arg(fileName)
                         .arg(fitted.waypoints.size())
                         .arg(fitted.toleranceMetres, 0, 'f', 1));
    } else {
        setRouteNote(countText(imported.pointCount, "waypoint", "waypoints") + QStringLiteral(" from ") + fileName);
    }
    m_host.setStatus(QStringLiteral("Imported a route of ") + length + QStringLiteral(" from ") + fileName,
                     std::nullopt);
    // Sent last, so that listeners find the draft, the note and the status line already set.
    Q_EMIT routeImported();
}

// --- Saved routes ----------------------------------------------------------------------------------

void WorkspaceLocation::saveRoute(const QString& name)
{
    if (!m_routeRepository || m_routeDraft.waypoints.size() < 2)
        return;
    QString trimmed = name.trimmed();
    // A blank name is replaced by "Route of " and the length of the draft.
    if (trimmed.isEmpty())
        trimmed =
            QStringLiteral("Route of ") + RouteFormatter::lengthText(RouteGeometry::length(m_routeDraft.waypoints));
    changeRoutes([trimmed, route = m_routeDraft](RouteRepository& stored) { return stored.add(trimmed, route); });
    m_host.setStatusMessage(QStringLiteral("Saved route"));
}

void WorkspaceLocation::deleteSavedRoute(const QUuid& id)
{
    if (!m_routeRepository)
        return;
    changeRoutes([id](RouteRepository& stored) { return stored.remove(id); });
    m_host.setStatusMessage(QStringLiteral("Deleted route"));
}

void WorkspaceLocation::selectSavedRoute(const QUuid& id)
{
    // Searches the list held here, not the store. An ID that is not in it changes nothing.
    for (const SavedRoute& saved : m_savedRoutes) {
        if (saved.id == id) {
            setRouteDraft(saved.route);
            m_host.setStatus(saved.name, std::nullopt);
            return;
        }
    }
}

// --- Routes on the device --------------------------------------------------------------------------

bool WorkspaceLocation::routeMayStart(const Route& route, double metresPerSecond)
{
    // The checks run in the order of count, waypoints, speed. The first that fails is reported and
    // ends the test, so a single problem is shown at a time.
    if (route.waypoints.size() < 2) {
        m_host.reportProblem(
            QStringLiteral("A route needs at least two waypoints; this one has %1.").arg(route.waypoints.size()),
            QStringLiteral("Click the map to add waypoints, or import a GPX or GeoJSON file."));
        return false;
    }
    // The message counts from 1: the waypoint at index 0 is reported as waypoint 1.
    for (qsizetype i = 0; i < route.waypoints.size(); ++i) {
        if (!isValidWaypoint(route.waypoints[i])) {
            m_host.reportProblem(QStringLiteral("Waypoint %1 of the route is off the globe (%2).")
                                     .arg(i + 1)
                                     .arg(CoordinateFormatter::coordinatePair(route.waypoints[i])),
                                 std::nullopt);
            return false;
        }
    }
    if (!std::isfinite(metresPerSecond) || metresPerSecond < RouteLimits::minSpeed ||
        metresPerSecond > RouteLimits::maxSpeed) {
        m_host.reportProblem(QStringLiteral("A route's speed must lie between %1 and %2 m/s.")
                                 .arg(RouteLimits::minSpeed)
                                 .arg(RouteLimits::maxSpeed),
                             std::nullopt);
        return false;
    }
    return true;
}

Task<void> WorkspaceLocation::startRouteOnSimulator()
{
    co_await startRouteOnDevices(targetDevices());
}

Task<QList<WorkspaceLocation::DeviceResult>> WorkspaceLocation::startRouteOnDevices(QList<SimulatorDevice> devices)
{
    if (devices.isEmpty())
        co_return QList<DeviceResult>{};
    // Copied before the first suspension, so that the command, the active route and the report
    // tell of the same speed even if it is changed while devices boot.
    const double speed = m_routeSpeed;
    if (!routeMayStart(m_routeDraft, speed))
        co_return refusedOn(devices);
    // A draft put together by hand can grow past what one command line carries, too.
    const Route route{
        RouteSimplifier::fitWithin(m_routeDraft.waypoints, RouteLimits::maxCommandLineWaypoints).waypoints};
    setIsLocationWorking(true);
    const Send send{Action::startRoute, {}, route, speed};
    const QList<Sent> sent = co_await sendToEach(devices, send);
    QList<RouteRun::Device> took;
    for (const SimulatorDevice& device : succeededOn(sent))
        took.append(RouteRun::Device{device.udid, device.name});
    // Only devices that took the route enter the run, with one start time for all of them, read
    // after the last send has ended. If none took it, the earlier run stays.
    if (!took.isEmpty())
        setActiveRoute(RouteRun{took, route, speed, m_scheduler.now()});
    // followRoute knows this line by its beginning, "Route running on ", the device names and a
    // colon, before it announces the arrival. The wording here and there has to change together.
    const QList<DeviceResult> results = report(
        sent, QStringLiteral("Route running on "),
        QStringLiteral(": %1 at %2")
            .arg(RouteFormatter::lengthText(RouteGeometry::length(route.waypoints)), RouteFormatter::speedText(speed)));
    setIsLocationWorking(false);
    co_return results;
}

Task<void> WorkspaceLocation::startRouteFromFile(QString path, double metresPerSecond)
{
    co_await startRouteFromFileOn(std::move(path), metresPerSecond, targetDevices());
}

Task<QList<WorkspaceLocation::DeviceResult>> WorkspaceLocation::startRouteFromFileOn(QString path,
                                                                                      double metresPerSecond,
                                                                                      QList<SimulatorDevice> devices)
{
    const std::optional<ImportedRoute> imported = co_await readRouteFile(path);
    // Covers a failed read and a cancelled one alike, since readRouteFile gives no value for
    // either.
    if (!imported)
        co_return refusedOn(devices);
    // The route of the file becomes the draft even if the start is then refused because of the
    // speed.
    adoptImportedRoute(*imported, QFileInfo(path).fileName());
    if (!std::isfinite(metresPerSecond) || metresPerSecond < RouteLimits::minSpeed ||
        metresPerSecond > RouteLimits::maxSpeed) {
        // Called for its report alone. setRouteSpeed would ignore such a speed without a word, and
        // the start would go ahead with the earlier one.
        routeMayStart(m_routeDraft, metresPerSecond);
        co_return refusedOn(devices);
    }
    setRouteSpeed(metresPerSecond);
    QList<DeviceResult> results = co_await startRouteOnDevices(std::move(devices));
    co_return results;
}

// Asks routeClearDevices instead of targetDevices, because the route may travel on devices that
// are no longer the target.
Task<void> WorkspaceLocation::clearRouteOnSimulator()
{
    co_await clearRouteOnDevices(routeClearDevices());
}

// The simulator gets the same command as in clearLocationOnDevices, but no device is booted for it
// and the selected place stays.
Task<QList<WorkspaceLocation::DeviceResult>> WorkspaceLocation::clearRouteOnDevices(QList<SimulatorDevice> devices)
{
    if (devices.isEmpty())
        co_return QList<DeviceResult>{};
    setIsLocationWorking(true);
    const Send send{Action::clearRoute, {}, {}, 0};
    const QList<Sent> sent = co_await sendToEach(devices, send);
    const QList<SimulatorDevice> took = succeededOn(sent);
    endRouteOn(took);
    const QList<DeviceResult> results = report(sent, QStringLiteral("Cleared route on "), {});
    setIsLocationWorking(false);
    co_return results;
}

// Runs when setActiveRoute changes the run, and from then on by its own timer until the route
// arrives or ends.
void WorkspaceLocation::followRoute()
{
    // Dropping the timer first keeps a call from setActiveRoute from leaving an older timer beside
    // the one set below.
    m_routePositionTimer = {};
    // Read once, so that the position and the arrival are judged at the same moment.
    const Scheduler::TimePoint now = m_scheduler.now();
    std::optional<Coordinate> position;
    if (m_activeRoute)
        position = estimatedPosition(*m_activeRoute, now);
    // Without an active route the position is empty, which removes the last estimate.
    assign(m_routePosition, position, &WorkspaceLocation::routePositionChanged);
    if (m_activeRoute && hasArrived(*m_activeRoute, now)) {
        // Said only while the status line still tells of this route running.
        const QString running = QStringLiteral("Route running on ") + m_activeRoute->deviceNames() + QLatin1Char(':');
        // The closing colon keeps a name from matching a longer one that begins alike: the text
        // for "A" does not fit a line about "A 2".
        if (m_host.statusMessage().startsWith(running))
            m_host.setStatus(
                QStringLiteral("The route on %1 reached its last waypoint; %2 until cleared")
                    .arg(m_activeRoute->deviceNames(), m_activeRoute->devices.size() == 1
                                                           ? QStringLiteral("the device stays there")
                                                           : QStringLiteral("the devices stay there")),
                std::nullopt);
        // No new timer is set after the arrival. The run itself stays active, as the devices
        // remain at the last waypoint until it is cleared.
        return;
    }
    if (m_activeRoute)
        m_routePositionTimer = m_scheduler.after(routePositionInterval, [self = QPointer(this)] {
            if (self)
                self->followRoute();
        });
}

// --- Failures --------------------------------------------------------------------------------------

void WorkspaceLocation::showError(std::exception_ptr error)
{
    m_host.showError(std::move(error));
}

// The reader says what is wrong and where in the file; the status line also says which file.
void WorkspaceLocation::showRouteFileError(std::exception_ptr error, const QString& fileName)
{
    // QFileInfo gives no file name for a path that ends in a slash; the description then stands
    // alone.
    ErrorTexts texts = textsOf(error);
    const QString named = fileName.isEmpty() ? texts.description : fileName + QStringLiteral(": ") + texts.description;
    m_host.reportProblem(named, std::move(texts.recoverySuggestion));
}

// --- Setters ---------------------------------------------------------------------------------------

template <typename T> void WorkspaceLocation::assign(T& member, T value, void (WorkspaceLocation::*changed)())
{
    // An equal value signals nothing, so a listener that sets the same value back starts no loop.
    if (member == value)
        return;
    // Stored before the signals go out, so that slots read the new value. The member's own signal
    // comes first, the general one after it.
    member = std::move(value);
    Q_EMIT(this->*changed)();
    Q_EMIT stateChanged();
}

void WorkspaceLocation::setIsLocationWorking(bool value)
{
    assign(m_isLocationWorking, value, &WorkspaceLocation::isLocationWorkingChanged);
}
void WorkspaceLocation::setSelectedCoordinate(std::optional<Coordinate> coordinate)
{
    assign(m_selectedCoordinate, coordinate, &WorkspaceLocation::selectedCoordinateChanged);
}
void WorkspaceLocation::setSelectedLocationName(QString name)
{
    assign(m_selectedLocationName, std::move(name), &WorkspaceLocation::selectedLocationNameChanged);
}
// A newly created UUID differs from the old one for all practical purposes, so each call signals a
// change.
void WorkspaceLocation::renewMapSelectionID()
{
    assign(m_mapSelectionID, QUuid::createUuid(), &WorkspaceLocation::mapSelectionIDChanged);
}
void WorkspaceLocation::setRecenterMapOnSelection(bool value)
{
    assign(m_recenterMapOnSelection, value, &WorkspaceLocation::recenterMapOnSelectionChanged);
}
void WorkspaceLocation::setFavorites(QList<StoredLocation> favorites)
{
    assign(m_favorites, std::move(favorites), &WorkspaceLocation::favoritesChanged);
}
void WorkspaceLocation::setRecents(QList<StoredLocation> recents)
{
    assign(m_recents, std::move(recents), &WorkspaceLocation::recentsChanged);
}
// Checks nothing itself: callers that bring in waypoints must have tested them with
// isValidWaypoint.
void WorkspaceLocation::replaceRouteDraft(Route route)
{
    assign(m_routeDraft, std::move(route), &WorkspaceLocation::routeDraftChanged);
}
void WorkspaceLocation::setRouteNote(QString note)
{
    assign(m_routeNote, std::move(note), &WorkspaceLocation::routeNoteChanged);
}
void WorkspaceLocation::setActiveRoute(std::optional<RouteRun> run)
{
    if (m_activeRoute == run)
        return;
    m_activeRoute = std::move(run);
    Q_EMIT activeRouteChanged();
    Q_EMIT stateChanged();
    // Also needed when the run has ended, for it empties the position and drops the timer. It
    // comes after the early return, so an equal run does not restart the following.
    followRoute();
}
void WorkspaceLocation::setSavedRoutes(QList<SavedRoute> routes)
{
    assign(m_savedRoutes, std::move(routes), &WorkspaceLocation::savedRoutesChanged);
}

} // namespace sandlark
