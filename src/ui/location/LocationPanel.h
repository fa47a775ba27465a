#pragma once

#include "core/StoredLocation.h"
#include "platform/PlaceSearch.h"

#include <QList>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace sandlark {

class BaseMap;
class LocationMapView;
class LocationSearchCompleter;
class LocationTargetChoice;
class RouteControls;
class RouteEditor;
class RouteOverlay;
class WorkspaceCoordinator;

// The location part of the workspace window: the place search with its suggestions, the map, the selected
// coordinate with the favourite button, Set Location and Clear (in a workspace of several devices with the
// choice of this device or all of them beside), and below them the Favorites and Recents tabs. It holds no location state: it shows the coordinator's and calls the coordinator's operations.
// The search field's text and the completer are the panel's only state.
//
// Route mode, while the third tab (Routes) is chosen: the map shows the route draft, a click on the map
// adds a waypoint, a handle can be dragged or right-clicked away, and the route controls take the place of
// the coordinate line and the location buttons.
class LocationPanel : public QWidget {
public:
    static constexpr int maximumSuggestions = 4;
    static constexpr int mapHeight = 250;
    static constexpr int savedLocationsHeight = 150;
    static QString droppedPinName() { return QStringLiteral("Dropped Pin"); }

    // The coordinator and the completer must outlive the panel.
    LocationPanel(WorkspaceCoordinator& coordinator, LocationSearchCompleter& searchCompleter,
                  std::shared_ptr<const BaseMap> baseMap, QWidget* parent = nullptr);
    ~LocationPanel() override;

    LocationMapView* map() const { return m_map; }
    bool isRouteMode() const { return m_routeMode; }
    const RouteOverlay& routeOverlay() const { return *m_routeOverlay; }
    // Made when route mode is first turned on (most launches never show them); null until then.
    RouteControls* routeControls() const { return m_routeControls; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class SavedList { favorites, recents };

    QWidget* makeLocationGroup(std::shared_ptr<const BaseMap> baseMap);
    QWidget* makeTitle();
    QWidget* makeMapFrame(std::shared_ptr<const BaseMap> baseMap);
    QWidget* makeCoordinateLine();
    QWidget* makeActionRow();
    QTabWidget* makeSavedLocationsTabs();
    QWidget* makeSavedListPage(SavedList which);

    void showState();
    void showSuggestions();
    void showSavedList(SavedList which);
    QWidget* makeSuggestionButton(const PlaceCompletion& completion);
    QWidget* makeSavedRow(SavedList which, const StoredLocation& location);
    // By value: choosing clears the suggestions that the argument may point into.
    void chooseSuggestion(PlaceCompletion completion);
    // Down/Up move through the suggestions, Return picks one, Escape closes them. True when handled.
    bool handleSuggestionKey(int key);
    void markCurrentSuggestion(int index);
    void toggleFavorite();
    void keepFocusOnActions(QWidget* focusedBefore);
    void showFavoriteState();
    void dropPin(const Coordinate& coordinate);
    void makeRouteControls();
    void setRouteMode(bool on);
    void showRoute();

    WorkspaceCoordinator& m_coordinator;
    LocationSearchCompleter& m_searchCompleter;

    QLineEdit* m_searchField = nullptr;
    QWidget* m_suggestions = nullptr;
    QVBoxLayout* m_suggestionsLayout = nullptr;
    // The suggestions shown now with their buttons, and the one that Down/Up marked (-1: none).
    QList<PlaceCompletion> m_shownSuggestions;
    QList<QPushButton*> m_suggestionButtons;
    int m_currentSuggestion = -1;
    LocationMapView* m_map = nullptr;
    QLabel* m_coordinateSummary = nullptr;
    QToolButton* m_favoriteButton = nullptr;
    QPushButton* m_setLocationButton = nullptr;
    QPushButton* m_clearLocationButton = nullptr;
    // Beside them in a workspace of several devices: this device or all of them.
    LocationTargetChoice* m_targetChoice = nullptr;
    QTabWidget* m_savedTabs = nullptr;
    // The action button that lost the focus while its work ran, to be focused again when it is enabled.
    QWidget* m_actionToRefocus = nullptr;
    QWidget* m_coordinateLine = nullptr;
    QWidget* m_actionRow = nullptr;
    RouteControls* m_routeControls = nullptr;
    // Where the route controls go, below the action row.
    QVBoxLayout* m_locationGroupLayout = nullptr;
    std::unique_ptr<RouteOverlay> m_routeOverlay;
    RouteEditor* m_routeEditor = nullptr;
    bool m_routeMode = false;

    struct SavedListWidgets {
        QStackedWidget* stack = nullptr;
        QVBoxLayout* rows = nullptr;
    };
    SavedListWidgets m_favoritesList;
    SavedListWidgets m_recentsList;
};

} // namespace sandlark
