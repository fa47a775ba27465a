#pragma once

#include "app/ErrorTexts.h"
#include "app/FailureTexts.h"
#include "core/Async.h"
#include "core/Models.h"
#include "core/Persistence.h"
#include "core/SettingsWriter.h"
#include "core/SimulatorControl.h"
#include "platform/PlaceSearch.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <exception>
#include <functional>
#include <optional>

namespace sandlark {

// The place the device is sent to and the routes it travels: the selected place, favorites and recents,
// the route draft, the saved routes and the route running on a device, with the actions on them.
//
// Observing: each property has a change signal of its own, emitted after the value changed, followed by
// stateChanged(). Asynchronous operations are coroutines that never fail: failures end on the status line
// of the workspace it serves. Their frames use this object: they end or are destroyed before it is.
//
// Everything runs on the UI thread of `scheduler`. The collaborators must outlive it.
class WorkspaceLocation final : public QObject {
    Q_OBJECT

public:
    // What the location actions need from the workspace they belong to: the device they act on, the status
    // line they report on, and the profile that remembers the selected place.
    class Host {
    public:
        // The device the actions act on: the running workspace's, else the selected one.
        virtual std::optional<SimulatorDevice> deviceInUse() const = 0;
        // Every device of the workspace in its order: the running workspace's, else the next start's.
        virtual QList<SimulatorDevice> devicesInUse() const = 0;
        virtual const QString& statusMessage() const = 0;
        virtual void setStatus(const QString& status, std::optional<QString> recovery) = 0;
        virtual void setStatusMessage(QString text) = 0;
        // A status line that reports a problem.
        virtual void reportProblem(const QString& status, std::optional<QString> recovery) = 0;
        virtual void reportProblem(const QString& status) = 0;
        // The same, with the whole text behind the line for Show Details.
        virtual void reportProblem(const QString& status, std::optional<QString> recovery,
                                   std::optional<QString> details) = 0;
        // A location action booted the device: the device list may show it booted.
        virtual void deviceBooted() = 0;
        // A failure on the status line, told in plain words with what to do about it.
        virtual void showError(std::exception_ptr error) = 0;
        // The plain words, the advice and the whole text of showError, for a line that tells of several devices.
        virtual FailureTexts plainTexts(const std::exception_ptr& error) const = 0;
        // Saves the profile, the selected place in it.
        virtual void persistProfile() = 0;

    protected:
        ~Host() = default;
    };

    struct Collaborators {
        Host& host;
        SimulatorControlling& simulator;
        LocationRepository& locationRepository;
        PlaceSearch& placeSearch;
        Scheduler& scheduler;
        // Where saved routes are kept; without one no route can be saved.
        RouteRepository* routes = nullptr;
        // Makes the changes of the favorites, recents and saved routes off the UI thread, each over a
        // repository of the same keys on its own store; without one they are made here and now.
        SettingsWriter* settingsWriter = nullptr;
    };

    static constexpr auto routePositionInterval = std::chrono::milliseconds(500);
    // A route file that takes longer than this to read shows its progress, renewed as often.
    static constexpr auto importProgressInterval = std::chrono::milliseconds(500);

    // Starts from the place the profile remembers; loads favorites, recents and saved routes.
    WorkspaceLocation(Collaborators collaborators, std::optional<Coordinate> coordinate, QString name);
    // Ends the reading of a route file in flight: the reader's pool waits for it.
    ~WorkspaceLocation() override;

    // --- The selected place, favorites and recents ---
    bool isLocationWorking() const { return m_isLocationWorking; }
    const std::optional<Coordinate>& selectedCoordinate() const { return m_selectedCoordinate; }
    const QString& selectedLocationName() const { return m_selectedLocationName; }
    const QUuid& mapSelectionID() const { return m_mapSelectionID; }
    bool recenterMapOnSelection() const { return m_recenterMapOnSelection; }
    const QList<StoredLocation>& favorites() const { return m_favorites; }
    const QList<StoredLocation>& recents() const { return m_recents; }
    // The favorite at the selected place (within the recents' tolerance), if any.
    std::optional<StoredLocation> selectedFavorite() const;
    // The coordinate pair of the selection, or "No location will be restored".
    QString selectedCoordinateSummary() const;

    // --- Where the actions go ---
    // Set Location, Clear, Start Route and Clear Route act on the device in use (the default), or on every
    // device of the workspace at once.
    enum class Target { deviceInUse, allDevices };
    Target target() const { return m_target; }
    void setTarget(Target target);
    // The devices those actions go to now, in the workspace's order.
    QList<SimulatorDevice> targetDevices() const;

    // --- Routes ---
    const Route& routeDraft() const { return m_routeDraft; }
    double routeSpeed() const { return m_routeSpeed; }
    const QString& routeNote() const { return m_routeNote; }
    const std::optional<RouteRun>& activeRoute() const { return m_activeRoute; }
    const QList<SavedRoute>& savedRoutes() const { return m_savedRoutes; }
    const std::optional<Coordinate>& routePosition() const { return m_routePosition; }
    // A device to send it to, at least two waypoints, and no location action under way.
    bool canStartRoute() const;
    // Whether the active route runs on the device.
    bool routeRunsOn(const QString& deviceID) const;
    // The devices Clear Route ends the route on: as targetDevices(), and the active route's own devices
    // where the device in use does not travel it (or all of them are asked for).
    QList<SimulatorDevice> routeClearDevices() const;

    // --- Asynchronous operations (coroutines; each never fails) ---
    Task<void> resolveLocation(PlaceCompletion completion);
    Task<void> setLocationOnSimulator();
    Task<void> clearLocationOnSimulator();
    Task<void> importRoute(QString path);
    Task<void> startRouteOnSimulator();
    Task<void> startRouteFromFile(QString path, double metresPerSecond);
    Task<void> clearRouteOnSimulator();

    // --- The workspace's actions on chosen devices of the workspace, at once ---
    // What the action did on one device.
    struct DeviceResult {
        SimulatorDevice device;
        bool succeeded = false;
        // "Set location on iPhone 16", or what went wrong.
        QString status;
        std::optional<QString> recovery;

        bool operator==(const DeviceResult&) const = default;
    };
    // The selection, the recents, the active route and the status line change as for the devices that took
    // the action; a failure on one device is told by its name beside the others' success. On one device each
    // is exactly the action above. A refusal before anything is sent (no waypoints, an unreadable file)
    // fails on every device with the status line's words. No device (or no place to set): nothing happens.
    Task<QList<DeviceResult>> setLocationOnDevices(QList<SimulatorDevice> devices);
    Task<QList<DeviceResult>> clearLocationOnDevices(QList<SimulatorDevice> devices);
    Task<QList<DeviceResult>> startRouteOnDevices(QList<SimulatorDevice> devices);
    Task<QList<DeviceResult>> startRouteFromFileOn(QString path, double metresPerSecond,
                                                   QList<SimulatorDevice> devices);
    Task<QList<DeviceResult>> clearRouteOnDevices(QList<SimulatorDevice> devices);

    // --- On a device other than the workspace's (a command's --device) ---
    // Nothing of the workspace changes: neither its place, its recents, its route nor its status line. The
    // outcome says what happened, for the command to report.
    struct DeviceOutcome {
        bool succeeded = false;
        QString status;
        std::optional<QString> recovery;
    };
    Task<DeviceOutcome> setLocationOn(SimulatorDevice device, Coordinate coordinate);
    Task<DeviceOutcome> clearLocationOn(SimulatorDevice device);
    // Reads the route file (off the UI thread) and sends the route to the device.
    Task<DeviceOutcome> startRouteOn(SimulatorDevice device, QString path, double metresPerSecond);

    // --- Synchronous operations ---
    void selectLocation(const Coordinate& coordinate, const QString& name, bool recenter);
    void saveFavorite();
    void deleteFavorite(const QUuid& id);
    // The device was sent to the coordinate: it joins the recents under the selected name.
    void recordRecent(const Coordinate& coordinate);
    void setRouteDraft(const Route& route);
    void addRouteWaypoint(const Coordinate& waypoint);
    void moveRouteWaypoint(qsizetype index, const Coordinate& waypoint);
    void removeRouteWaypoint(qsizetype index);
    void setRouteSpeed(double metresPerSecond);
    void saveRoute(const QString& name);
    void deleteSavedRoute(const QUuid& id);
    void selectSavedRoute(const QUuid& id);
    // Ends the reading of a route file in flight, if any (a stop, a new file): its route is not taken.
    void cancelRouteImport();

Q_SIGNALS:
    void isLocationWorkingChanged();
    void selectedCoordinateChanged();
    void selectedLocationNameChanged();
    void mapSelectionIDChanged();
    void recenterMapOnSelectionChanged();
    void favoritesChanged();
    void recentsChanged();
    void routeDraftChanged();
    // A route read from a file became the draft (after routeDraftChanged).
    void routeImported();
    void routeSpeedChanged();
    void routeNoteChanged();
    void activeRouteChanged();
    void savedRoutesChanged();
    void routePositionChanged();
    void targetChanged();
    // After any change of the state above.
    void stateChanged();

private:
    // The route in the file.
    struct ImportedRoute {
        qsizetype pointCount = 0; // in the file
        RouteSimplifier::Fitted fitted;
    };
    // Reads and simplifies off the UI thread: a track can hold hundreds of thousands of points. None after
    // the refusal was reported.
    Task<std::optional<ImportedRoute>> readRouteFile(QString path);
    void adoptImportedRoute(const ImportedRoute& imported, const QString& fileName);
    // Tells on the status line how far the file in flight has been read, again until it is done.
    void showImportProgress(QString fileName);
    // Refuses (on the status line) a route the device cannot be sent along; true when it may go.
    bool routeMayStart(const Route& route, double metresPerSecond);
    // Estimates the position again and, until the device arrives, asks to be called once more.
    void followRoute();

    // One device's part of an action sent to several.
    enum class Action { setLocation, clearLocation, startRoute, clearRoute };
    struct Send {
        Action action = Action::setLocation;
        Coordinate coordinate;
        Route route;
        double metresPerSecond = 0;
    };
    struct Sent {
        DeviceResult result;
        std::exception_ptr error;
    };
    Task<Sent> sendTo(SimulatorDevice device, Send send);
    // Every device at the same time.
    Task<QList<Sent>> sendToEach(QList<SimulatorDevice> devices, Send send);
    // The status line after an action: `lead` + the devices that took it + `tail`, and what failed on the
    // others, each by its device's name. One device: its success as that line, its failure as showError.
    // Gives each device's result, its success told as that line with its own name.
    QList<DeviceResult> report(const QList<Sent>& sent, const QString& lead, const QString& tail);
    static QList<SimulatorDevice> succeededOn(const QList<Sent>& sent);
    // The active route ends on these devices (it goes on on the others).
    void endRouteOn(const QList<SimulatorDevice>& devices);
    // Every device fails with what the status line says (a refusal before anything was sent).
    QList<DeviceResult> refusedOn(const QList<SimulatorDevice>& devices) const;

    // The two lines of the failure.
    void showError(std::exception_ptr error);
    Task<void> bootFirst(SimulatorDevice device, QString purpose);
    Task<void> bootQuietly(SimulatorDevice device);
    // showError, the message led by the name of the route file it is about.
    void showRouteFileError(std::exception_ptr error, const QString& fileName);

    // Setters: each emits its own signal and stateChanged() when the value changes.
    template <typename T> void assign(T& member, T value, void (WorkspaceLocation::*changed)());
    void setIsLocationWorking(bool value);
    void setSelectedCoordinate(std::optional<Coordinate> coordinate);
    void setSelectedLocationName(QString name);
    void renewMapSelectionID();
    void setRecenterMapOnSelection(bool value);
    void setFavorites(QList<StoredLocation> favorites);
    void setRecents(QList<StoredLocation> recents);
    void replaceRouteDraft(Route route);
    void setRouteNote(QString note);
    void setActiveRoute(std::optional<RouteRun> run);
    void setSavedRoutes(QList<SavedRoute> routes);
    // A change of the stored favorites or recents (or saved routes), made by the settings writer when there
    // is one; `apply` takes the resulting list on this thread.
    void changeLocations(std::function<QList<StoredLocation>(LocationRepository&)> edit,
                         void (WorkspaceLocation::*apply)(QList<StoredLocation>));
    void changeRoutes(std::function<QList<SavedRoute>(RouteRepository&)> edit);

    Host& m_host;
    SimulatorControlling& m_simulator;
    LocationRepository& m_locationRepository;
    PlaceSearch& m_placeSearch;
    Scheduler& m_scheduler;
    RouteRepository* m_routeRepository = nullptr;
    SettingsWriter* m_settingsWriter = nullptr;
    // Reads route files (waits for one in progress when destroyed).
    QThreadPool m_routeFileReader;

    Target m_target = Target::deviceInUse;
    bool m_isLocationWorking = false;
    std::optional<Coordinate> m_selectedCoordinate;
    QString m_selectedLocationName;
    QUuid m_mapSelectionID;
    bool m_recenterMapOnSelection = false;
    QList<StoredLocation> m_favorites;
    QList<StoredLocation> m_recents;
    Route m_routeDraft;
    double m_routeSpeed = 1.4;
    QString m_routeNote;
    std::optional<RouteRun> m_activeRoute;
    QList<SavedRoute> m_savedRoutes;
    std::optional<Coordinate> m_routePosition;
    TimerRegistration m_routePositionTimer;
    // The route file being read, and the timer that shows how far it has come.
    std::shared_ptr<WorkControl> m_routeImport;
    TimerRegistration m_importProgressTimer;
};

} // namespace sandlark
