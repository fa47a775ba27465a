// The coordinator's route operations: the draft, the saved routes, and sending a route to the device.
#include "app/WorkspaceCoordinator.h"

#include <QFileInfo>

#include <cmath>

namespace sandlark {

namespace {

// The caller supplies both forms: 1 gives "1 waypoint", 0 and 12 give "0 waypoints" and "12
// waypoints".
QString countText(qsizetype count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

} // namespace

bool WorkspaceCoordinator::canStartRoute() const
{
    // A quiet check without messages. It also refuses while location work is in progress, which
    // covers a route file still being read.
    return selectedDevice().has_value() && m_routeDraft.waypoints.size() >= 2 && !m_isLocationWorking;
}

bool WorkspaceCoordinator::routeRunsOn(const QString& deviceID) const
{
    // Stays true after the route has arrived, because followRoute leaves m_activeRoute set until
    // the route is cleared or replaced.
    return m_activeRoute && m_activeRoute->deviceID == deviceID;
}

// --- The draft -------------------------------------------------------------------------------------

void WorkspaceCoordinator::setRouteDraft(const Route& route)
{
    // One invalid waypoint refuses the whole route, and the draft and its note stay untouched. A
    // route without waypoints passes and empties the draft.
    for (const Coordinate& waypoint : route.waypoints) {
        if (!isValidWaypoint(waypoint))
            return;
    }
    // The note tells where the previous draft came from, so it goes with it. Whoever wants a note
    // on the new draft must set it after this call, as adoptImportedRoute does.
    setRouteNote({});
    replaceRouteDraft(route);
}

void WorkspaceCoordinator::addRouteWaypoint(const Coordinate& waypoint)
{
    if (!isValidWaypoint(waypoint))
        return;
    // Edits are made on a copy, so that replaceRouteDraft can compare old with new and signal real
    // changes only.
    Route route = m_routeDraft;
    route.waypoints.append(waypoint);
    replaceRouteDraft(std::move(route));
}

void WorkspaceCoordinator::moveRouteWaypoint(qsizetype index, const Coordinate& waypoint)
{
    // An index equal to the size is out of range too; adding at the end is left to
    // addRouteWaypoint.
    if (index < 0 || index >= m_routeDraft.waypoints.size() || !isValidWaypoint(waypoint))
        return;
    Route route = m_routeDraft;
    route.waypoints[index] = waypoint;
    replaceRouteDraft(std::move(route));
}

void WorkspaceCoordinator::removeRouteWaypoint(qsizetype index)
{
    if (index < 0 || index >= m_routeDraft.waypoints.size())
        return;
    Route route = m_routeDraft;
    route.waypoints.removeAt(index);
    replaceRouteDraft(std::move(route));
}

void WorkspaceCoordinator::setRouteSpeed(double metresPerSecond)
{
    // Both limits are allowed values. NaN needs the separate test, since it compares false with
    // either limit and would slip through.
    if (!std::isfinite(metresPerSecond) || metresPerSecond < RouteLimits::minSpeed ||
        metresPerSecond > RouteLimits::maxSpeed)
        return;
    if (m_routeSpeed == metresPerSecond)
        return;
    m_routeSpeed = metresPerSecond;
    Q_EMIT routeSpeedChanged();
    Q_EMIT stateChanged();
}

Task<void> WorkspaceCoordinator::importRoute(QString path)
{
    // Empty means the reading failed or was cancelled, perhaps by a newer import. Failures have
    // been shown by then, so there is nothing to add here.
    const std::optional<ImportedRoute> imported = co_await readRouteFile(path);
    if (imported)
        adoptImportedRoute(*imported, QFileInfo(path).fileName());
}

Task<std::optional<WorkspaceCoordinator::ImportedRoute>> WorkspaceCoordinator::readRouteFile(QString path)
{
    // A new file replaces the one still being read.
    cancelRouteImport();
    // Shared by this frame, the member and the background work, because cancelRouteImport lets go
    // of the member while the reading may still be using the control.
    const auto control = std::make_shared<WorkControl>();
    m_routeImport = control;
    const QString fileName = QFileInfo(path).fileName();
    m_importProgressTimer = m_scheduler.after(importProgressInterval, [self = QPointer(this), fileName] {
        if (self)
            self->showImportProgress(fileName);
    });
    setIsLocationWorking(true);
    std::optional<ImportedRoute> route;
    std::exception_ptr error;
    // Made apart from the co_await: g++ 12 mishandles a capturing lambda in the awaited expression.
    auto work = [path, control] {
        // The lambda's own copy of the pointer keeps the control alive for the raw pointers handed
        // to the reader and the simplifier.
        const Route read = RouteFileReader::readFile(path, control.get());
        // The point count is taken before simplifying, so that adoptImportedRoute can tell how
        // many points were dropped.
        return ImportedRoute{read.waypoints.size(), RouteSimplifier::fitWithin(
                                                        read.waypoints, RouteLimits::maxCommandLineWaypoints,
                                                        control.get())};
    };
    try {
        ImportedRoute read = co_await runInBackground(m_scheduler, std::move(work), &m_routeFileReader);
        route = std::move(read);
    } catch (const WorkCancelled&) {
    } catch (...) {
        error = std::current_exception();
    }
    // After a cancel the shared members may belong to a newer import. If file B replaces file A,
    // m_routeImport, the timer and the working flag are B's by the time A gets here, and resetting
    // them would make B look finished. A result that was completed despite the cancel is dropped
    // as well.
    if (control->isCancelled())
        co_return std::nullopt;
    m_routeImport.reset();
    m_importProgressTimer = {};
    if (error)
        showRouteFileError(error, fileName);
    setIsLocationWorking(false);
    co_return route;
}

void WorkspaceCoordinator::cancelRouteImport()
{
    if (!m_routeImport)
        return;
    // The control is told to cancel before the member lets go of it; readRouteFile recognises the
    // cancel through its own pointer. The timer and working flag are put back here because the
    // cancelled reading no longer touches them.
    m_routeImport->cancel();
    m_routeImport.reset();
    m_importProgressTimer = {};
    setIsLocationWorking(false);
}

void WorkspaceCoordinator::showImportProgress(QString fileName)
{
    // A tick that comes after the import has ended does nothing and schedules no successor, which
    // ends the chain.
    if (!m_routeImport)
        return;
    const int percent = m_routeImport->percent();
    // A percentage appears only from 0 to 99: 42 is shown as "42%", while a negative value or 100
    // leaves the line without a number.
    if (percent < 0 || percent >= 100)
        setStatusMessage(QStringLiteral("Reading the route in ") + fileName);
    else
        setStatusMessage(QStringLiteral("Reading the route in %1: %2%").arg(fileName).arg(percent));
    m_importProgressTimer = m_scheduler.after(importProgressInterval, [self = QPointer(this), fileName] {
        if (self)
            self->showImportProgress(fileName);
    });
}

void WorkspaceCoordinator::adoptImportedRoute(const ImportedRoute& imported, const QString& fileName)
{
    const RouteSimplifier::Fitted& fitted = imported.fitted;
    // Must come before the notes below, since setRouteDraft clears the note.
    setRouteDraft(Route{fitted.waypoints});
    const QString length = RouteFormatter::lengthText(RouteGeometry::length(fitted.waypoints));
    // If 5000 points came down to 400 waypoints, the note gives both numbers and the tolerance to
    // one decimal. With equal counts nothing was simplified and the shorter note is used.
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
    setStatus(QStringLiteral("Imported a route of ") + length + QStringLiteral(" from ") + fileName, std::nullopt);
    // Emitted last, so listeners find the draft, the note and the status already in place.
    Q_EMIT routeImported();
}

// --- Saved routes ----------------------------------------------------------------------------------

void WorkspaceCoordinator::saveRoute(const QString& name)
{
    if (!m_routeRepository || m_routeDraft.waypoints.size() < 2)
        return;
    QString trimmed = name.trimmed();
    // A name of nothing but spaces counts as empty and is replaced by one made from the route's
    // length.
    if (trimmed.isEmpty())
        trimmed = QStringLiteral("Route of ") + RouteFormatter::lengthText(RouteGeometry::length(m_routeDraft.waypoints));
    setSavedRoutes(m_routeRepository->add(trimmed, m_routeDraft));
    setStatusMessage(QStringLiteral("Saved route"));
}

void WorkspaceCoordinator::deleteSavedRoute(const QUuid& id)
{
    if (!m_routeRepository)
        return;
    setSavedRoutes(m_routeRepository->remove(id));
    setStatusMessage(QStringLiteral("Deleted route"));
}

void WorkspaceCoordinator::selectSavedRoute(const QUuid& id)
{
    // An unknown id leaves the draft and the status as they are. For a known one, setRouteDraft
    // also clears the note of an earlier import.
    for (const SavedRoute& saved : m_savedRoutes) {
        if (saved.id == id) {
            setRouteDraft(saved.route);
            setStatus(saved.name, std::nullopt);
            return;
        }
    }
}

// --- On the device ---------------------------------------------------------------------------------

bool WorkspaceCoordinator::routeMayStart(const Route& route, double metresPerSecond)
{
    // Checks the number of waypoints, then their positions, then the speed, and reports the first
    // problem only. Unlike canStartRoute it tells the user why a route is refused.
    if (route.waypoints.size() < 2) {
        reportProblem(QStringLiteral("A route needs at least two waypoints; this one has %1.")
                          .arg(route.waypoints.size()),
                      QStringLiteral("Click the map to add waypoints, or import a GPX or GeoJSON file."));
        return false;
    }
    for (qsizetype i = 0; i < route.waypoints.size(); ++i) {
        if (!isValidWaypoint(route.waypoints[i])) {
            // Waypoints are counted from 1 for the user, so index 0 is reported as "Waypoint 1".
            reportProblem(QStringLiteral("Waypoint %1 of the route is off the globe (%2).")
                              .arg(i + 1)
                              .arg(CoordinateFormatter::coordinatePair(route.waypoints[i])),
                          std::nullopt);
            return false;
        }
    }
    if (!std::isfinite(metresPerSecond) || metresPerSecond < RouteLimits::minSpeed ||
        metresPerSecond > RouteLimits::maxSpeed) {
        reportProblem(QStringLiteral("A route's speed must lie between %1 and %2 m/s.")
                          .arg(RouteLimits::minSpeed)
                          .arg(RouteLimits::maxSpeed),
                      std::nullopt);
        return false;
    }
    return true;
}

Task<void> WorkspaceCoordinator::startRouteOnSimulator()
{
    const std::optional<SimulatorDevice> device = selectedDevice();
    if (!device)
        co_return;
    // Speed and route are both copied before the co_await. The draft may be edited while the
    // simulator is being asked, and the recorded run must describe what was sent.
    const double speed = m_routeSpeed;
    if (!routeMayStart(m_routeDraft, speed))
        co_return;
    // A draft put together by hand can grow past what one command line carries, too.
    const Route route{RouteSimplifier::fitWithin(m_routeDraft.waypoints, RouteLimits::maxCommandLineWaypoints).waypoints};
    setIsLocationWorking(true);
    std::exception_ptr error;
    try {
        co_await m_simulator.startRoute(device->udid, route, speed);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        showError(error);
    } else {
        // The clock starts once the simulator has accepted the route, and followRoute estimates
        // the position from this time. After a failure the previously active route stays recorded.
        setActiveRoute(RouteRun{device->udid, device->name, route, speed, m_scheduler.now()});
        // followRoute looks for the opening "Route running on", the device name and a colon to
        // decide whether it may announce the arrival. Changing the wording here means changing it
        // there.
        setStatus(QStringLiteral("Route running on %1: %2 at %3")
                      .arg(device->name, RouteFormatter::lengthText(RouteGeometry::length(route.waypoints)),
                           RouteFormatter::speedText(speed)),
                  std::nullopt);
    }
    setIsLocationWorking(false);
}

Task<void> WorkspaceCoordinator::startRouteFromFile(QString path, double metresPerSecond)
{
    const std::optional<ImportedRoute> imported = co_await readRouteFile(path);
    if (!imported)
        co_return;
    adoptImportedRoute(*imported, QFileInfo(path).fileName());
    // Tested here because setRouteSpeed ignores a bad value without a word, and the route would
    // then start at the speed set before. The imported route remains the draft even if the speed
    // is refused.
    if (!std::isfinite(metresPerSecond) || metresPerSecond < RouteLimits::minSpeed ||
        metresPerSecond > RouteLimits::maxSpeed) {
        // Called for its message alone; a problem with the waypoints would be reported ahead of
        // the speed.
        routeMayStart(m_routeDraft, metresPerSecond);
        co_return;
    }
    setRouteSpeed(metresPerSecond);
    co_await startRouteOnSimulator();
}

Task<void> WorkspaceCoordinator::clearRouteOnSimulator()
{
    std::optional<SimulatorDevice> device = selectedDevice();
    // The device that runs the route takes precedence over the selected one, as the selection may
    // have moved on since the start. Below, only its id and name are used.
    if (m_activeRoute)
        device = SimulatorDevice{m_activeRoute->deviceID, m_activeRoute->deviceName, {}, {}, std::nullopt, true};
    if (!device)
        co_return;
    setIsLocationWorking(true);
    std::exception_ptr error;
    try {
        co_await m_simulator.clearLocation(device->udid);
    } catch (...) {
        error = std::current_exception();
    }
    // A failed clear keeps m_activeRoute, so the route still counts as running and can be cleared
    // again.
    if (error) {
        showError(error);
    } else {
        setActiveRoute(std::nullopt);
        setStatus(QStringLiteral("Cleared route on ") + device->name, std::nullopt);
    }
    setIsLocationWorking(false);
}

void WorkspaceCoordinator::tellRouteGoesOn()
{
    if (m_activeRoute)
        setStatus(QStringLiteral("Stopped; external apps were left running and the route goes on on ") +
                      m_activeRoute->deviceName,
                  std::nullopt);
}

// --- Fire-and-forget forms and setters -------------------------------------------------------------

void WorkspaceCoordinator::requestImportRoute(const QString& path)
{
    spawn(importRoute(path));
}
void WorkspaceCoordinator::requestStartRouteOnSimulator()
{
    spawn(startRouteOnSimulator());
}
void WorkspaceCoordinator::requestClearRouteOnSimulator()
{
    spawn(clearRouteOnSimulator());
}

// As assign() does for the other members: the member's own signal, then stateChanged().
void WorkspaceCoordinator::replaceRouteDraft(Route route)
{
    // Setting an equal draft emits nothing, so a listener that writes the same value back causes
    // no endless round of signals.
    if (m_routeDraft == route)
        return;
    m_routeDraft = std::move(route);
    Q_EMIT routeDraftChanged();
    Q_EMIT stateChanged();
}
void WorkspaceCoordinator::setRouteNote(QString note)
{
    if (m_routeNote == note)
        return;
    m_routeNote = std::move(note);
    Q_EMIT routeNoteChanged();
    Q_EMIT stateChanged();
}
void WorkspaceCoordinator::setActiveRoute(std::optional<RouteRun> run)
{
    if (m_activeRoute == run)
        return;
    m_activeRoute = std::move(run);
    Q_EMIT activeRouteChanged();
    Q_EMIT stateChanged();
    // Follows at once instead of waiting for a tick: a new run gets its first position, and an
    // empty one clears the position and leaves no timer armed.
    followRoute();
}
void WorkspaceCoordinator::followRoute()
{
    // The old timer is dropped first, because this function is reached both from a tick and from
    // setActiveRoute, and a single chain of ticks should remain.
    m_routePositionTimer = {};
    const Scheduler::TimePoint now = m_scheduler.now();
    std::optional<Coordinate> position;
    if (m_activeRoute)
        position = estimatedPosition(*m_activeRoute, now);
    if (position != m_routePosition) {
        m_routePosition = position;
        Q_EMIT routePositionChanged();
        Q_EMIT stateChanged();
    }
    if (m_activeRoute && hasArrived(*m_activeRoute, now)) {
        // Said only while the status line still tells of this route running.
        const QString running = QStringLiteral("Route running on ") + m_activeRoute->deviceName + QLatin1Char(':');
        // If another message such as "Saved route" has taken the line since, the arrival goes
        // unannounced. Either way the return below arms no new timer, so the polling ends while
        // the route stays active.
        if (m_statusMessage.startsWith(running))
            setStatus(QStringLiteral("The route on %1 reached its last waypoint; the device stays there until cleared")
                          .arg(m_activeRoute->deviceName),
                      std::nullopt);
        return;
    }
    if (m_activeRoute)
        m_routePositionTimer = m_scheduler.after(routePositionInterval, [self = QPointer(this)] {
            if (self)
                self->followRoute();
        });
}
void WorkspaceCoordinator::setSavedRoutes(QList<SavedRoute> routes)
{
    // The repository's add and remove hand back the whole list, and one equal to the present list
    // causes no signals.
    if (m_savedRoutes == routes)
        return;
    m_savedRoutes = std::move(routes);
    Q_EMIT savedRoutesChanged();
    Q_EMIT stateChanged();
}

} // namespace sandlark
