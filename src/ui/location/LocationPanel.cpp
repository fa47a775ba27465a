/*
 * Builds the location panel of the window and keeps it in step with the WorkspaceCoordinator,
 * which holds the selection, the saved places and the route. The constructor makes the widgets
 * first, then connects the coordinator's and the search completer's signals to the show methods,
 * and finally calls several of those methods once to fill the panel. User actions go the other
 * way: a click on the map, a suggestion, a saved row or a button calls the coordinator, and its
 * signals bring the result back. Text typed in the search field passes through the completer
 * before it appears as suggestions. The tab chosen at the bottom also sets the route mode, which
 * decides what a map click means and which controls stand below the map.
 */
#include "ui/location/LocationPanel.h"

#include "app/LocationSearchCompleter.h"
#include "app/WorkspaceCoordinator.h"
#include "core/Coordinate.h"
#include "ui/widgets/ControlStyles.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/FocusRing.h"
#include "ui/widgets/HoverText.h"
#include "ui/location/LocationMapView.h"
#include "ui/location/LocationTargetChoice.h"
#include "ui/location/RouteControls.h"
#include "ui/location/RouteEditor.h"
#include "ui/location/RouteOverlay.h"
#include "ui/location/SavedRoutesList.h"
#include "ui/widgets/SemanticColors.h"
#include "ui/widgets/SymbolIcons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace sandlark {

namespace {

// Dynamic property that each saved row carries with the identifier of its location, written
// without braces.
constexpr char locationIDProperty[] = "locationID";
// The style sheet in plainButton selects on this same name, so the two must change together.
constexpr char currentProperty[] = "current";

// --- Look --------------------------------------------------------------------------------------------

void setSymbol(QAbstractButton* button, const QString& symbol)
{
    button->setIcon(SymbolIcons::icon(symbol));
    SymbolIcons::tag(button, symbol);
}

// The quaternary colour: the text colour, faint.
QColor quaternaryColour(const QPalette& palette, double opacity)
{
    QColor colour = palette.color(QPalette::WindowText);
    // The alpha of the palette colour is replaced, not multiplied: an opacity of 1.0 gives 0.18,
    // and the 0.4 used behind the suggestions gives 0.072.
    colour.setAlphaF(static_cast<float>(0.18 * opacity));
    return colour;
}

void useSecondaryColour(QWidget* widget)
{
    ControlStyles::setTextRole(widget, ControlStyles::TextRole::secondary);
}

QLabel* plainLabel(const QString& text, const QString& objectName)
{
    auto* label = new QLabel(text);
    // Left to itself a QLabel guesses whether its text is rich text, so a name containing markup
    // would be rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(objectName);
    return label;
}

// One line of outside text, cut with "…" where it does not fit; the row holding it gives the hover help.
ElidedLabel* oneLineLabel(const QString& text, const QString& objectName)
{
    auto* label = new ElidedLabel(text);
    label->setObjectName(objectName);
    // With no tool tip of its own the label lets the request pass to its parent, so the row's
    // hover text appears over the label too.
    label->setToolTip({});
    // Presses and hovering reach the button underneath, which is what makes the whole row
    // clickable.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A button without chrome whose content is the widgets of its layout; the whole row is clickable.
QPushButton* plainButton(const QString& objectName)
{
    QPushButton* button = ControlStyles::plainButton(objectName);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The row that Down/Up marked wears the focus ring (the focus itself stays in the search field); a ring
    // leaves the text on its usual background, so it reads as well as ever.
    button->setStyleSheet(button->styleSheet() +
                          QStringLiteral("QPushButton[current=\"true\"] { border: 2px solid %1; border-radius: 5px; }")
                              .arg(SemanticColors::focusRing().name()));
    return button;
}

// A push button does not size itself by its layout.
void fitToContent(QPushButton* button)
{
    // The height is read once from the layout as it stands, so call this after the last child and
    // its font are set; a widget added later would not be counted.
    button->setMinimumHeight(button->layout()->sizeHint().height());
}

QFrame* divider(const QString& objectName)
{
    auto* line = new QFrame;
    line->setObjectName(objectName);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    // A plain horizontal line is drawn in the WindowText colour, so changing that one palette
    // entry is enough to make it faint.
    palette.setColor(QPalette::WindowText, quaternaryColour(palette, 1.0));
    line->setPalette(palette);
    return line;
}

// Widgets built for a list are replaced while one of their own buttons may still be reporting its click:
// they leave the window at once and are deleted once control is back in the event loop.
void discardLater(QWidget* widget)
{
    widget->hide();
    // Taking the parent away also removes the widget from its window's children, so from here on
    // the posted deletion is what frees it.
    widget->setParent(nullptr);
    widget->deleteLater();
}

// A rounded rectangle filled with a faint colour behind its children.
class RoundedBackground : public QWidget {
public:
    explicit RoundedBackground(double radius) : m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(quaternaryColour(palette(), 0.4));
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    double m_radius;
};

// The 1-point outline drawn over the map's rounded edge; the mouse goes through it.
class RoundedOutline : public QWidget {
public:
    explicit RoundedOutline(double radius, QWidget* parent) : QWidget(parent), m_radius(radius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(quaternaryColour(palette(), 1.0), 1.0));
        painter.setBrush(Qt::NoBrush);
        // A pen one unit wide is centred on its path. In a frame 100 wide the path runs from 0.5
        // to 99.5, so the stroke covers 0 to 100 and no half of it is cut off at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    double m_radius;
};

// Holds the map clipped to a rounded rectangle, with the outline on top.
class MapFrame : public QWidget {
public:
    static constexpr double cornerRadius = 9;

    explicit MapFrame(LocationMapView* map) : m_map(map), m_outline(new RoundedOutline(cornerRadius, this))
    {
        // The frame becomes the map's parent and so its owner. The outline was already made as a
        // child in the initialiser list, so the map lands above it, and the raise that follows is
        // needed to bring the outline back on top.
        map->setParent(this);
        m_outline->raise();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // There is no layout here: both children are given the full frame by hand on each resize,
        // one on top of the other, which a box layout would not do.
        m_map->setGeometry(rect());
        m_outline->setGeometry(rect());
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        // The mask is made of whole pixels, so its curved corners are stepped; the antialiased
        // outline with the same radius runs over that edge. The mask has to be rebuilt on each
        // resize because it does not scale with the map.
        m_map->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    }

private:
    LocationMapView* m_map;
    RoundedOutline* m_outline;
};

} // namespace

// --- Construction ----------------------------------------------------------------------------------------

LocationPanel::LocationPanel(WorkspaceCoordinator& coordinator, LocationSearchCompleter& searchCompleter,
                             std::shared_ptr<const BaseMap> baseMap, QWidget* parent)
    : QWidget(parent), m_coordinator(coordinator), m_searchCompleter(searchCompleter),
      m_routeOverlay(std::make_unique<RouteOverlay>())
{
    setObjectName(QStringLiteral("locationPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14); // the spacing of the window's own stack
    // This has to run before the connections and the show calls below, as it creates the map, the
    // buttons and the suggestion box they use.
    layout->addWidget(makeLocationGroup(std::move(baseMap)));
    layout->addWidget(makeSavedLocationsTabs());

    connect(&m_coordinator, &WorkspaceCoordinator::stateChanged, this, &LocationPanel::showState);
    // The star is refreshed along with the list, because adding or deleting a favorite can change
    // whether the selected place is one, even though the selection itself stays the same.
    connect(&m_coordinator, &WorkspaceCoordinator::favoritesChanged, this, [this] {
        showSavedList(SavedList::favorites);
        showFavoriteState();
    });
    connect(&m_coordinator, &WorkspaceCoordinator::recentsChanged, this, [this] { showSavedList(SavedList::recents); });
    connect(&m_searchCompleter, &LocationSearchCompleter::resultsChanged, this, &LocationPanel::showSuggestions);
    connect(&m_coordinator, &WorkspaceCoordinator::routeDraftChanged, this, &LocationPanel::showRoute);
    connect(&m_coordinator, &WorkspaceCoordinator::routeImported, this,
            [this] { m_map->showPoints(m_coordinator.routeDraft().waypoints); });
    connect(&m_coordinator, &WorkspaceCoordinator::activeRouteChanged, this, &LocationPanel::showRoute);
    connect(&m_coordinator, &WorkspaceCoordinator::routePositionChanged, this, &LocationPanel::showRoute);
    m_map->addOverlay(m_routeOverlay.get());
    m_routeEditor = new RouteEditor(*m_map, *m_routeOverlay, m_coordinator, this);

    // At launch the map opens on the restored location.
    m_map->syncAnnotation(m_coordinator.selectedCoordinate(), m_coordinator.mapSelectionID(), true);
    // This syncs the map a second time, but with the selection identifier that was just used, so
    // the map does not recentre again. Called first, it would decide the opening view by the
    // coordinator's own recentre flag instead.
    showState();
    showSuggestions();
    showSavedList(SavedList::favorites);
    showSavedList(SavedList::recents);
}

// The map is a child widget and is deleted by the QWidget base, after the members, the overlay
// among them, are gone. Without this removal the map would be left holding a pointer to a
// destroyed overlay.
LocationPanel::~LocationPanel()
{
    m_map->removeOverlay(m_routeOverlay.get());
}

QWidget* LocationPanel::makeLocationGroup(std::shared_ptr<const BaseMap> baseMap)
{
    auto* group = new QWidget;
    group->setObjectName(QStringLiteral("locationGroup"));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    layout->addWidget(makeTitle());

    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("locationSearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search for a place"));
    // textChanged is also emitted when code changes the text, unlike textEdited. dropPin relies on
    // this to empty the suggestions by clearing the field, and chooseSuggestion has to work around
    // it.
    connect(m_searchField, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_searchCompleter.update(text); });
    // The panel sees key presses before the field does, so the arrow keys can move through the
    // suggestions while the focus and the typing stay in the field.
    m_searchField->installEventFilter(this);
    layout->addWidget(m_searchField);

    m_suggestions = new RoundedBackground(7);
    m_suggestions->setObjectName(QStringLiteral("locationSuggestions"));
    m_suggestionsLayout = new QVBoxLayout(m_suggestions);
    m_suggestionsLayout->setContentsMargins(8, 0, 8, 0);
    m_suggestionsLayout->setSpacing(0);
    layout->addWidget(m_suggestions);

    layout->addWidget(makeMapFrame(std::move(baseMap)));
    m_coordinateLine = makeCoordinateLine();
    m_actionRow = makeActionRow();
    layout->addWidget(m_coordinateLine);
    layout->addWidget(m_actionRow);
    // Kept so that makeRouteControls can later append its controls at the end of this same group.
    m_locationGroupLayout = layout;
    return group;
}

QWidget* LocationPanel::makeTitle()
{
    auto* title = new QWidget;
    title->setObjectName(QStringLiteral("locationTitleRow"));
    auto* layout = new QHBoxLayout(title);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    QLabel* text = plainLabel(QStringLiteral("Simulator Location"), QStringLiteral("locationTitle"));
    text->setFont(ControlStyles::headline());
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("locationTitleIcon"));
    const QString symbol = QStringLiteral("location.viewfinder");
    SymbolIcons::tag(icon, symbol);
    // The icon is made as tall as the title's line of text, so this must come after the headline
    // font is set.
    const int size = QFontMetrics(text->font()).height();
    icon->setPixmap(SymbolIcons::pixmap(symbol, SemanticColors::primary(), size, devicePixelRatioF()));

    layout->addWidget(icon);
    layout->addWidget(text);
    layout->addStretch();
    return title;
}

QWidget* LocationPanel::makeMapFrame(std::shared_ptr<const BaseMap> baseMap)
{
    m_map = new LocationMapView(std::move(baseMap));
    m_map->setObjectName(QStringLiteral("locationMap"));
    connect(m_map, &LocationMapView::coordinateSelected, this,
            [this](Coordinate coordinate) {
                // The mode is looked up at the time of the click, so one connection serves both:
                // on the Routes tab a click adds a waypoint, on the other tabs it selects the
                // clicked place.
                if (m_routeMode)
                    m_coordinator.addRouteWaypoint(coordinate);
                else
                    dropPin(coordinate);
            });
    // With the focus the wheel zooms the map: the ring shows when it does.
    addFocusRing(m_map, static_cast<int>(MapFrame::cornerRadius));
    auto* frame = new MapFrame(m_map);
    frame->setObjectName(QStringLiteral("locationMapFrame"));
    frame->setFixedHeight(mapHeight);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return frame;
}

QWidget* LocationPanel::makeCoordinateLine()
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("locationCoordinateLine"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);

    m_coordinateSummary = plainLabel(QString(), QStringLiteral("locationCoordinateSummary"));
    m_coordinateSummary->setFont(ControlStyles::monospacedCaptionTwo());
    useSecondaryColour(m_coordinateSummary);

    m_favoriteButton = new QToolButton;
    m_favoriteButton->setObjectName(QStringLiteral("saveFavoriteButton"));
    m_favoriteButton->setAutoRaise(true);
    addFocusRing(m_favoriteButton, 4);
    connect(m_favoriteButton, &QToolButton::clicked, this, &LocationPanel::toggleFavorite);

    layout->addWidget(m_coordinateSummary);
    layout->addStretch();
    layout->addWidget(m_favoriteButton);
    return line;
}

QWidget* LocationPanel::makeActionRow()
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("locationActionRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_setLocationButton = ControlStyles::prominentButton(
        QStringLiteral("Set Location"), QStringLiteral("location.fill"), QStringLiteral("setLocationButton"));
    // The buttons talk to the coordinator directly, without checking anything here; showState
    // keeps them disabled while their request would make no sense.
    connect(m_setLocationButton, &QPushButton::clicked, &m_coordinator,
            &WorkspaceCoordinator::requestSetLocationOnSimulator);

    m_clearLocationButton = ControlStyles::borderedButton(QStringLiteral("Clear"), QStringLiteral("location.slash"),
                                                          QStringLiteral("clearLocationButton"));
    connect(m_clearLocationButton, &QPushButton::clicked, &m_coordinator,
            &WorkspaceCoordinator::requestClearLocationOnSimulator);

    for (QPushButton* button : {m_setLocationButton, m_clearLocationButton}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // An equal stretch lets the two buttons share the spare width, while the target choice
        // added after them gets none.
        layout->addWidget(button, 1);
    }
    ControlStyles::matchHeights({m_setLocationButton, m_clearLocationButton});
    // As the last control of this row it is also the point in the tab order after which
    // makeRouteControls puts its own controls.
    m_targetChoice = new LocationTargetChoice(m_coordinator, QStringLiteral("Set Location and Clear"),
                                              QStringLiteral("locationTargetChoice"));
    layout->addWidget(m_targetChoice);
    return row;
}

QTabWidget* LocationPanel::makeSavedLocationsTabs()
{
    m_savedTabs = new QTabWidget;
    m_savedTabs->setObjectName(QStringLiteral("savedLocationsTabs"));
    m_savedTabs->setFixedHeight(savedLocationsHeight);
    m_savedTabs->setDocumentMode(false);

    struct Tab {
        SavedList list;
        QString label;
        QString symbol;
    };
    for (const Tab& tab : {Tab{SavedList::favorites, QStringLiteral("Favorites"), QStringLiteral("star")},
                           Tab{SavedList::recents, QStringLiteral("Recents"), QStringLiteral("clock")}}) {
        const int index = m_savedTabs->addTab(makeSavedListPage(tab.list), SymbolIcons::icon(tab.symbol), tab.label);
        // The tab remembers the name of its symbol, since a QIcon cannot be asked for the name it
        // was made from.
        m_savedTabs->tabBar()->setTabData(index, tab.symbol);
    }
    const QString routeSymbol = QStringLiteral("location.fill");
    const int routes = m_savedTabs->addTab(new SavedRoutesList(m_coordinator), SymbolIcons::icon(routeSymbol),
                                           QStringLiteral("Routes"));
    m_savedTabs->tabBar()->setTabData(routes, routeSymbol);
    // Connected after the tabs are added, as adding the first one already emits currentChanged.
    // The index of the Routes tab is captured by value, so the tabs must keep their order for the
    // comparison to hold.
    connect(m_savedTabs, &QTabWidget::currentChanged, this, [this, routes](int index) { setRouteMode(index == routes); });
    return m_savedTabs;
}

QWidget* LocationPanel::makeSavedListPage(SavedList which)
{
    const bool favorites = which == SavedList::favorites;
    const QString prefix = favorites ? QStringLiteral("favorites") : QStringLiteral("recents");
    // Both pages are built by the same code; this choice decides which set of widgets is filled in
    // for showSavedList to use later.
    SavedListWidgets& widgets = favorites ? m_favoritesList : m_recentsList;

    widgets.stack = new QStackedWidget;
    widgets.stack->setObjectName(prefix + QStringLiteral("Page"));

    QLabel* empty =
        plainLabel(favorites ? QStringLiteral("No favorite locations") : QStringLiteral("No recent locations"),
                   prefix + QStringLiteral("EmptyText"));
    empty->setAlignment(Qt::AlignCenter);
    useSecondaryColour(empty);
    // The order matters: the empty text becomes page 0 and the list page 1, and showSavedList
    // switches between them by these numbers.
    widgets.stack->addWidget(empty);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(prefix + QStringLiteral("List"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    widgets.rows = new QVBoxLayout(content);
    widgets.rows->setContentsMargins(6, 4, 6, 4);
    widgets.rows->setSpacing(4);
    // The stretch stays the last item and pushes the rows to the top. showSavedList counts on it
    // being there, both when it clears the rows and when it inserts new ones.
    widgets.rows->addStretch();
    scroll->setWidget(content);
    widgets.stack->addWidget(scroll);
    return widgets.stack;
}

// --- Showing the coordinator's state -----------------------------------------------------------------------

void LocationPanel::showState()
{
    const bool hasCoordinate = m_coordinator.selectedCoordinate().has_value();
    const bool hasDevice = m_coordinator.selectedDevice().has_value();
    const bool working = m_coordinator.isLocationWorking();

    m_coordinateSummary->setText(m_coordinator.selectedCoordinateSummary());
    m_favoriteButton->setEnabled(hasCoordinate);
    // Read before the buttons change, because Qt moves the focus away as soon as the focused
    // widget is disabled, and afterwards nobody could tell that it had been on an action.
    QWidget* focusedBefore = QApplication::focusWidget();
    // Setting needs both a device and a place, clearing just a device. With a device chosen, no
    // place and no work under way, Set Location is disabled and Clear is enabled; during work both
    // are disabled.
    m_setLocationButton->setEnabled(hasDevice && hasCoordinate && !working);
    m_clearLocationButton->setEnabled(hasDevice && !working);
    keepFocusOnActions(focusedBefore);
    m_map->syncAnnotation(m_coordinator.selectedCoordinate(), m_coordinator.mapSelectionID(),
                          m_coordinator.recenterMapOnSelection());
    showFavoriteState();
}

void LocationPanel::keepFocusOnActions(QWidget* focusedBefore)
{
    // A button that turns disabled while it has the focus would hand it to the next control (the saved
    // lists); the row holds it instead, and gives it back to the button once the work is done.
    QWidget* row = m_actionRow;
    // True here also means focusedBefore is not null, since both buttons exist by now, so it may
    // be dereferenced on the next line.
    const bool wasAction = focusedBefore == m_setLocationButton || focusedBefore == m_clearLocationButton;
    if (wasAction && !focusedBefore->isEnabled()) {
        m_actionToRefocus = focusedBefore;
        row->setFocus(Qt::OtherFocusReason);
        return;
    }
    // While the work goes on, further state changes find the focus on the row and the button still
    // disabled, so neither branch runs and the button stays remembered until it is enabled again.
    if (m_actionToRefocus && m_actionToRefocus->isEnabled()) {
        // The focus is given back just when the row still has it: someone who has moved to another
        // control in the meantime is not pulled back. The button is forgotten either way.
        if (QApplication::focusWidget() == row)
            m_actionToRefocus->setFocus(Qt::OtherFocusReason);
        m_actionToRefocus = nullptr;
    }
}

void LocationPanel::showFavoriteState()
{
    // Filled while the selected place is a favorite; pressing it then removes that favorite.
    const bool isFavorite = m_coordinator.selectedFavorite().has_value();
    const QString action = isFavorite ? QStringLiteral("Remove favorite") : QStringLiteral("Save favorite");
    setSymbol(m_favoriteButton, isFavorite ? QStringLiteral("star.fill") : QStringLiteral("star"));
    m_favoriteButton->setToolTip(action);
    // The button shows just an icon, so screen readers need the action as its name, and that
    // changes together with the star.
    m_favoriteButton->setAccessibleName(action);
}

void LocationPanel::toggleFavorite()
{
    // The favorite is held in a local copy, so its identifier remains valid while the coordinator
    // changes its list.
    if (const std::optional<StoredLocation> favorite = m_coordinator.selectedFavorite())
        m_coordinator.deleteFavorite(favorite->id);
    else
        m_coordinator.saveFavorite();
    showFavoriteState();
}

void LocationPanel::makeRouteControls()
{
    m_routeControls = new RouteControls(m_coordinator);
    m_locationGroupLayout->addWidget(m_routeControls);
    // Made last, its controls would come last in the tab order too: they go where they stand, after the
    // location actions they take the place of.
    QList<QWidget*> controls;
    // The focus chain is a ring that starts here just behind the controls' container. The walk
    // ends at the first widget outside the container, and at the latest at the container itself,
    // as a widget is not its own ancestor.
    for (QWidget* widget = m_routeControls->nextInFocusChain(); m_routeControls->isAncestorOf(widget);
         widget = widget->nextInFocusChain()) {
        // The test is on the tab bit, so a control with StrongFocus is taken and one with
        // ClickFocus or NoFocus is left out.
        if (widget->focusPolicy() & Qt::TabFocus)
            controls.append(widget);
    }
    QWidget* previous = m_targetChoice;
    // The controls are collected before this loop because setTabOrder rearranges the very chain
    // walked above. With two controls A and B the order becomes target choice, A, B.
    for (QWidget* control : std::as_const(controls)) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

void LocationPanel::setRouteMode(bool on)
{
    m_routeMode = on;
    // The route controls are made on the first visit to the Routes tab and then kept, being shown
    // and hidden from there on. Until that visit the pointer is null, hence the second check
    // below.
    if (on && !m_routeControls)
        makeRouteControls();
    m_coordinateLine->setVisible(!on);
    m_actionRow->setVisible(!on);
    if (m_routeControls)
        m_routeControls->setVisible(on);
    showRoute();
}

void LocationPanel::showRoute()
{
    // With a route under way and the Favorites tab open, the overlay is shown with the route's own
    // waypoints and an empty draft. On the Routes tab with nothing under way it is the reverse:
    // the draft and an empty travelled line.
    const std::optional<RouteRun>& run = m_coordinator.activeRoute();
    // The route under way is shown in either mode; the draft only while editing.
    m_routeOverlay->setShown(m_routeMode || run.has_value());
    m_routeOverlay->setDraft(m_routeMode ? m_coordinator.routeDraft().waypoints : QList<Coordinate>{});
    m_routeOverlay->setTravelled(run ? run->route.waypoints : QList<Coordinate>{});
    m_routeOverlay->setPosition(m_coordinator.routePosition());
    // The overlay is a plain object that the map draws, so the map has to be told to repaint after
    // a change to it.
    m_map->update();
}

void LocationPanel::dropPin(const Coordinate& coordinate)
{
    // The field no longer names the selected place: it is emptied, and its suggestions with it.
    m_searchField->clear();
    m_coordinator.selectLocation(coordinate, droppedPinName(), false);
}

void LocationPanel::showSuggestions()
{
    // takeAt hands the item over to the caller. Deleting the item frees the layout's entry but not
    // the widget in it, which is why the widget is dealt with separately.
    while (QLayoutItem* item = m_suggestionsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            discardLater(widget);
        delete item;
    }
    // The list still points to buttons that are now waiting to be deleted, so it is emptied before
    // the new ones are made, and -1 stands for no marked suggestion.
    m_suggestionButtons.clear();
    m_currentSuggestion = -1;
    // QList::first must not be asked for more elements than there are, hence the smaller of the
    // limit and the number of results.
    m_shownSuggestions =
        m_searchCompleter.results().first(std::min<qsizetype>(maximumSuggestions, m_searchCompleter.results().size()));
    for (qsizetype i = 0; i < m_shownSuggestions.size(); ++i) {
        // Dividers go between the suggestions, so three suggestions make five layout items. For
        // that reason suggestions are looked up through m_suggestionButtons and
        // m_shownSuggestions, whose indexes match, and not by their place in the layout.
        if (i > 0)
            m_suggestionsLayout->addWidget(divider(QStringLiteral("suggestionDivider")));
        m_suggestionsLayout->addWidget(makeSuggestionButton(m_shownSuggestions[i]));
    }
    m_suggestions->setVisible(!m_shownSuggestions.isEmpty());
}

bool LocationPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key, so the field neither moves its cursor nor reacts to Return.
    // Keys that handleSuggestionKey does not use go on to the field as usual.
    if (watched == m_searchField && event->type() == QEvent::KeyPress &&
        handleSuggestionKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool LocationPanel::handleSuggestionKey(int key)
{
    const int count = static_cast<int>(m_suggestionButtons.size());
    // Without suggestions these keys keep their ordinary meaning in the field; the check also
    // makes sure that the indexing below has at least one element.
    if (count == 0)
        return false;
    switch (key) {
    case Qt::Key_Down:
        // With three suggestions, Down goes from -1 to 0, 1 and 2 and then stays at 2, as there is
        // no wrapping round.
        markCurrentSuggestion(std::min(m_currentSuggestion + 1, count - 1));
        return true;
    case Qt::Key_Up:
        // Up stops at the first suggestion. With none marked, -1 - 1 is raised to 0, so Up marks
        // the first one as well.
        markCurrentSuggestion(std::max(m_currentSuggestion - 1, 0));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The marked suggestion, or the first one when none is marked; a copy, as choosing empties the list.
        const PlaceCompletion chosen = m_shownSuggestions[std::max(m_currentSuggestion, 0)];
        chooseSuggestion(chosen);
        return true;
    }
    case Qt::Key_Escape:
        // Escape drops the suggestions through the completer and leaves the typed text in the
        // field.
        m_searchCompleter.clear();
        return true;
    default:
        return false;
    }
}

void LocationPanel::markCurrentSuggestion(int index)
{
    m_currentSuggestion = index;
    for (int i = 0; i < m_suggestionButtons.size(); ++i) {
        QPushButton* button = m_suggestionButtons[i];
        button->setProperty(currentProperty, i == index);
        // Qt does not evaluate style sheet selectors again when a dynamic property changes. Taking
        // the style off and putting it back makes the ring appear on the new row and vanish from
        // the old one.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

QWidget* LocationPanel::makeSuggestionButton(const PlaceCompletion& completion)
{
    QPushButton* button = plainButton(QStringLiteral("locationSuggestion"));
    auto* layout = new QVBoxLayout(button);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(1);
    layout->addWidget(oneLineLabel(completion.title, QStringLiteral("suggestionTitle")));
    if (!completion.subtitle.isEmpty()) {
        ElidedLabel* subtitle = oneLineLabel(completion.subtitle, QStringLiteral("suggestionSubtitle"));
        subtitle->setFont(ControlStyles::captionTwo());
        useSecondaryColour(subtitle);
        layout->addWidget(subtitle);
    }
    // Comes after the optional second line, so a suggestion without a subtitle gets a lower row.
    fitToContent(button);
    button->setAccessibleName(completion.title);
    button->setToolTip(plainHoverText(completion.subtitle.isEmpty() ? completion.title
                                                                    : completion.title + u'\n' + completion.subtitle));
    // The lambda keeps its own copy of the completion, so it does not depend on the list of
    // suggestions, which is replaced with each new set of results.
    connect(button, &QPushButton::clicked, this, [this, completion] { chooseSuggestion(completion); });
    // showSuggestions calls this in list order, which is what gives the button the same index as
    // its entry in m_shownSuggestions.
    m_suggestionButtons.append(button);
    return button;
}

// Taken by value because setting the text and clearing the completer can both rebuild the
// suggestions, and a reference into that list would not outlive it.
void LocationPanel::chooseSuggestion(PlaceCompletion completion)
{
    // Setting the text passes the title to the completer like any edit; clearing right after drops that
    // search, so the suggestions stay hidden once a place is chosen.
    m_searchField->setText(completion.title);
    m_searchCompleter.clear();
    m_coordinator.requestResolveLocation(completion);
}

void LocationPanel::showSavedList(SavedList which)
{
    const bool favorites = which == SavedList::favorites;
    const SavedListWidgets& widgets = favorites ? m_favoritesList : m_recentsList;
    const QList<StoredLocation>& locations = favorites ? m_coordinator.favorites() : m_coordinator.recents();

    // Every item but the closing stretch is a row.
    while (widgets.rows->count() > 1) {
        QLayoutItem* item = widgets.rows->takeAt(0);
        if (QWidget* widget = item->widget())
            discardLater(widget);
        delete item;
    }
    for (qsizetype i = 0; i < locations.size(); ++i)
        widgets.rows->insertWidget(static_cast<int>(i), makeSavedRow(which, locations[i]));
    // Index 0 is the page with the empty text and 1 the list, as added in makeSavedListPage.
    widgets.stack->setCurrentIndex(locations.isEmpty() ? 0 : 1);
}

QWidget* LocationPanel::makeSavedRow(SavedList which, const StoredLocation& location)
{
    const bool favorites = which == SavedList::favorites;
    const QString prefix = favorites ? QStringLiteral("favorite") : QStringLiteral("recent");

    auto* row = new QWidget;
    row->setObjectName(prefix + QStringLiteral("Row"));
    row->setProperty(locationIDProperty, location.id.toString(QUuid::WithoutBraces));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    QPushButton* select = plainButton(prefix + QStringLiteral("SelectButton"));
    auto* content = new QVBoxLayout(select);
    content->setContentsMargins(4, 2, 4, 2);
    content->setSpacing(2);
    ElidedLabel* name = oneLineLabel(location.name, QStringLiteral("locationName"));
    const QString coordinatePair = CoordinateFormatter::coordinatePair(location.coordinate);
    QLabel* pair = plainLabel(coordinatePair, QStringLiteral("locationCoordinate"));
    pair->setFont(ControlStyles::monospacedCaptionTwo());
    pair->setAttribute(Qt::WA_TransparentForMouseEvents);
    useSecondaryColour(pair);
    content->addWidget(name);
    content->addWidget(pair);
    fitToContent(select);
    select->setAccessibleName(location.name);
    select->setToolTip(plainHoverText(location.name + u'\n' + coordinatePair));
    // Coordinate and name are copied into the lambda, because the location passed in is a
    // reference into the coordinator's list, which may change while the row exists.
    connect(select, &QPushButton::clicked, this, [this, coordinate = location.coordinate, text = location.name] {
        m_coordinator.selectLocation(coordinate, text, true);
    });
    layout->addWidget(select, 1);

    // The delete button stands beside the select button and not inside it, so pressing it does not
    // select the place as well. Recents get no such button.
    if (favorites) {
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("favoriteDeleteButton"));
        remove->setAutoRaise(true);
        addFocusRing(remove, 4);
        setSymbol(remove, QStringLiteral("trash"));
        remove->setAccessibleName(QStringLiteral("Delete favorite"));
        // Deleting can rebuild this list while the click is still being delivered, which is the
        // case discardLater is there for.
        connect(remove, &QToolButton::clicked, this, [this, id = location.id] { m_coordinator.deleteFavorite(id); });
        layout->addWidget(remove);
    }
    return row;
}

} // namespace sandlark
