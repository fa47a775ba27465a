/*
 * Shows the coordinator's saved routes as a column of rows, or a centred text when there are none.
 * The constructor builds both pages of a stack once, then ties the coordinator's change signal to
 * showRoutes and calls it for the first fill. Each refresh discards the old rows and builds new
 * ones, so no row has to be kept in step with its route. A row's buttons only pass the route's id
 * to the coordinator; the list is redrawn when the signal comes.
 */
#include "ui/location/SavedRoutesList.h"

#include "app/WorkspaceCoordinator.h"
#include "ui/widgets/ControlStyles.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/FocusRing.h"
#include "ui/widgets/HoverText.h"
#include "ui/widgets/SemanticColors.h"
#include "ui/widgets/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace sandlark {

namespace {

constexpr char routeIDProperty[] = "routeID";

// The row is returned without a parent: the caller must put it in a layout, which takes it over.
// The coordinator is captured by reference and has to outlive the row.
QWidget* makeRow(WorkspaceCoordinator& coordinator, const SavedRoute& route)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("savedRouteRow"));
    row->setProperty(routeIDProperty, route.id.toString(QUuid::WithoutBraces));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    const QString length = RouteFormatter::lengthText(RouteGeometry::length(route.route.waypoints));
    QPushButton* select = ControlStyles::plainButton(QStringLiteral("savedRouteSelectButton"));
    select->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* content = new QVBoxLayout(select);
    content->setContentsMargins(4, 2, 4, 2);
    content->setSpacing(2);
    auto* name = new ElidedLabel(route.name);
    name->setObjectName(QStringLiteral("routeName"));
    name->setToolTip({});
    // The two labels lie on top of the button. Letting the mouse through them makes the whole
    // area, text included, act as one button.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    QLabel* detail = ControlStyles::label(
        QStringLiteral("%1 · %2 waypoints").arg(length).arg(route.route.waypoints.size()),
        QStringLiteral("routeDetail"));
    detail->setFont(ControlStyles::captionTwo());
    detail->setAttribute(Qt::WA_TransparentForMouseEvents);
    ControlStyles::setTextRole(detail, ControlStyles::TextRole::secondary);
    content->addWidget(name);
    content->addWidget(detail);
    // A push button takes its size hint from its own text and icon, not from a layout inside it,
    // so the height is set by hand. With labels 16 and 13 high: 2 + 16 + 2 + 13 + 2 = 35.
    select->setMinimumHeight(content->sizeHint().height());
    select->setAccessibleName(route.name);
    select->setToolTip(plainHoverText(route.name + u'\n' + length));
    // The id is copied because the route reference need not outlast this call. With the row as
    // context, the connection ends when the row is deleted.
    QObject::connect(select, &QPushButton::clicked, row,
                     [&coordinator, id = route.id] { coordinator.selectSavedRoute(id); });
    layout->addWidget(select, 1);

    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("savedRouteDeleteButton"));
    remove->setAutoRaise(true);
    addFocusRing(remove, 4);
    remove->setIcon(SymbolIcons::icon(QStringLiteral("trash")));
    SymbolIcons::tag(remove, QStringLiteral("trash"));
    remove->setAccessibleName(QStringLiteral("Delete route"));
    QObject::connect(remove, &QToolButton::clicked, row,
                     [&coordinator, id = route.id] { coordinator.deleteSavedRoute(id); });
    layout->addWidget(remove);
    return row;
}

} // namespace

SavedRoutesList::SavedRoutesList(WorkspaceCoordinator& coordinator, QWidget* parent)
    : QWidget(parent), m_coordinator(coordinator)
{
    setObjectName(QStringLiteral("routesPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    layout->addWidget(m_stack);

    QLabel* empty = ControlStyles::label(QStringLiteral("No saved routes"), QStringLiteral("routesEmptyText"));
    empty->setAlignment(Qt::AlignCenter);
    ControlStyles::setTextRole(empty, ControlStyles::TextRole::secondary);
    // Added first, so this is page 0 and the scroll area below is page 1; showRoutes selects them
    // by these numbers.
    m_stack->addWidget(empty);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("routesList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(6, 4, 6, 4);
    m_rows->setSpacing(4);
    // Pushes the rows to the top. It must stay the last item, since showRoutes clears down to a
    // count of one.
    m_rows->addStretch();
    scroll->setWidget(content);
    m_stack->addWidget(scroll);

    connect(&m_coordinator, &WorkspaceCoordinator::savedRoutesChanged, this, &SavedRoutesList::showRoutes);
    showRoutes();
}

void SavedRoutesList::showRoutes()
{
    // Every item but the closing stretch is a row. A row's own button may still be reporting its click:
    // rows leave at once and are deleted once control is back in the event loop.
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt hands over the layout item, and deleting it leaves its widget alone; the widget
        // is freed by deleteLater.
        delete item;
    }
    const QList<SavedRoute>& routes = m_coordinator.savedRoutes();
    // Inserting at i keeps the list's order and the stretch last: three routes take places 0 to 2
    // and the stretch moves to 3.
    for (qsizetype i = 0; i < routes.size(); ++i)
        m_rows->insertWidget(static_cast<int>(i), makeRow(m_coordinator, routes[i]));
    m_stack->setCurrentIndex(routes.isEmpty() ? 0 : 1);
}

} // namespace sandlark
