/*
 * Builds the rows of route controls once and then keeps them in step with the coordinator. A click
 * or an edit calls a coordinator operation, and stateChanged runs showState, which rewrites the
 * texts, the enabled buttons and, through showSpeed, the two speed controls. The speed appears
 * both as a preset and as a number, so showSpeed writes the two together with their signals
 * blocked. An import goes through a file dialog that reports its file later.
 */
#include "ui/location/RouteControls.h"

#include "app/WorkspaceCoordinator.h"
#include "ui/location/LocationTargetChoice.h"
#include "ui/widgets/ControlStyles.h"
#include "ui/widgets/SemanticColors.h"
#include "ui/widgets/WheelNeedsFocus.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace sandlark {

namespace {

QLabel* secondaryLabel(const QString& objectName)
{
    QLabel* label = ControlStyles::label(QString(), objectName);
    // Plain text, since the route note and the names of devices are shown here: a "<" in one of
    // them appears as itself instead of starting markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ControlStyles::captionTwo());
    ControlStyles::setTextRole(label, ControlStyles::TextRole::secondary);
    return label;
}

QHBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

} // namespace

RouteControls::RouteControls(WorkspaceCoordinator& coordinator, QWidget* parent)
    : QWidget(parent), m_coordinator(coordinator)
{
    setObjectName(QStringLiteral("routeControls"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_summary = ControlStyles::label(QString(), QStringLiteral("routeSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    // The hint is long: at the tiled width it goes on a second line rather than widening the window.
    m_summary->setWordWrap(true);
    m_note = secondaryLabel(QStringLiteral("routeNote"));
    m_running = secondaryLabel(QStringLiteral("routeRunningText"));
    layout->addWidget(m_summary);
    layout->addWidget(m_note);
    layout->addWidget(makeDraftRow());
    layout->addWidget(makeSpeedRow());
    layout->addWidget(makeDeviceRow());
    layout->addWidget(m_running);
    layout->addWidget(makeSaveRow());

    // The rows must exist before the first showState, which writes to the labels, buttons and
    // speed controls that they create.
    connect(&m_coordinator, &WorkspaceCoordinator::stateChanged, this, &RouteControls::showState);
    showState();
}

QWidget* RouteControls::makeDraftRow()
{
    auto* row = new QWidget;
    QHBoxLayout* layout = rowLayout(row);
    m_import = ControlStyles::borderedButton(QStringLiteral("Import…"), QString(), QStringLiteral("importRouteButton"));
    m_removeLast = ControlStyles::borderedButton(QStringLiteral("Remove Last"), QStringLiteral("minus.circle.fill"),
                                                 QStringLiteral("removeLastWaypointButton"));
    m_newRoute = ControlStyles::borderedButton(QStringLiteral("New"), QStringLiteral("trash"),
                                               QStringLiteral("newRouteButton"));
    connect(m_import, &QPushButton::clicked, this, &RouteControls::chooseFile);
    // The index is worked out at the click, from the draft as it is then: with three waypoints it
    // is 2. showState disables the button for an empty draft, so a click does not send -1.
    connect(m_removeLast, &QPushButton::clicked, this,
            [this] { m_coordinator.removeRouteWaypoint(m_coordinator.routeDraft().waypoints.size() - 1); });
    // An empty Route replaces the whole draft, not just its waypoints.
    connect(m_newRoute, &QPushButton::clicked, this, [this] { m_coordinator.setRouteDraft(Route{}); });
    layout->addWidget(m_import);
    layout->addWidget(m_removeLast);
    layout->addWidget(m_newRoute);
    layout->addStretch();
    return row;
}

QWidget* RouteControls::makeSpeedRow()
{
    auto* row = new QWidget;
    QHBoxLayout* layout = rowLayout(row);
    m_presets = new QComboBox;
    m_presets->setObjectName(QStringLiteral("routeSpeedPresets"));
    // Each preset carries its speed in metres per second as item data. The text is for display
    // only, and the speed is read back from the data.
    for (const RouteSpeedPreset& preset : routeSpeedPresets())
        m_presets->addItem(preset.name + QStringLiteral(" (") + RouteFormatter::speedText(preset.metresPerSecond) +
                               QLatin1Char(')'),
                           preset.metresPerSecond);
    // This entry has no data, which is how presetChosen tells it from a preset. It must stay the
    // last one, because showSpeed takes the last index as the fallback and leaves it out of its
    // search.
    m_presets->addItem(QStringLiteral("Other speed"));
    m_speed = new QDoubleSpinBox;
    m_speed->setObjectName(QStringLiteral("routeSpeedField"));
    m_speed->setRange(RouteLimits::minSpeed, RouteLimits::maxSpeed);
    m_speed->setDecimals(1);
    m_speed->setSingleStep(0.5);
    m_speed->setSuffix(QStringLiteral(" m/s"));
    m_speed->setAccessibleName(QStringLiteral("Speed in metres per second"));
    acceptWheelOnlyWithFocus(m_presets);
    acceptWheelOnlyWithFocus(m_speed);
    connect(m_presets, &QComboBox::activated, this, &RouteControls::presetChosen);
    // Connected after the range is set: setRange can move the field's initial 0 up to the minimum,
    // and that change would otherwise be sent to the coordinator as a chosen speed.
    connect(m_speed, &QDoubleSpinBox::valueChanged, this, [this](double value) { m_coordinator.setRouteSpeed(value); });
    layout->addWidget(ControlStyles::label(QStringLiteral("Speed"), QStringLiteral("routeSpeedLabel")));
    layout->addWidget(m_presets, 1);
    layout->addWidget(m_speed);
    return row;
}

QWidget* RouteControls::makeDeviceRow()
{
    auto* row = new QWidget;
    QHBoxLayout* layout = rowLayout(row);
    m_start = ControlStyles::prominentButton(QStringLiteral("Start Route"), QStringLiteral("play.fill"),
                                             QStringLiteral("startRouteButton"));
    m_clear = ControlStyles::borderedButton(QStringLiteral("Clear"), QStringLiteral("location.slash"),
                                            QStringLiteral("clearRouteButton"));
    connect(m_start, &QPushButton::clicked, &m_coordinator, &WorkspaceCoordinator::requestStartRouteOnSimulator);
    connect(m_clear, &QPushButton::clicked, &m_coordinator, &WorkspaceCoordinator::requestClearRouteOnSimulator);
    // Both buttons expand with the same stretch, so they share the width that the target choice
    // leaves.
    for (QPushButton* button : {m_start, m_clear}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(button, 1);
    }
    ControlStyles::matchHeights({m_start, m_clear});
    layout->addWidget(new LocationTargetChoice(m_coordinator, QStringLiteral("Start Route and Clear"),
                                               QStringLiteral("routeTargetChoice")));
    return row;
}

QWidget* RouteControls::makeSaveRow()
{
    auto* row = new QWidget;
    QHBoxLayout* layout = rowLayout(row);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("routeNameField"));
    m_name->setPlaceholderText(QStringLiteral("Route name"));
    m_save = ControlStyles::borderedButton(QStringLiteral("Save Route"), QStringLiteral("star"),
                                           QStringLiteral("saveRouteButton"));
    const auto save = [this] {
        m_coordinator.saveRoute(m_name->text());
        m_name->clear();
    };
    connect(m_save, &QPushButton::clicked, this, save);
    connect(m_name, &QLineEdit::returnPressed, this, save);
    layout->addWidget(m_name, 1);
    layout->addWidget(m_save);
    return row;
}

// Reads everything afresh from the coordinator, so it can run at any time after construction and
// in any number. The summary depends on the count: 0 gives the hint, 1 gives "1 waypoint" after
// the length, and 2 gives "2 waypoints".
void RouteControls::showState()
{
    const Route& draft = m_coordinator.routeDraft();
    const qsizetype count = draft.waypoints.size();
    const bool working = m_coordinator.isLocationWorking();
    if (count == 0)
        m_summary->setText(QStringLiteral("Click the map to add waypoints, or import a GPX or GeoJSON file"));
    else
        m_summary->setText(QStringLiteral("%1 · %2 %3")
                               .arg(RouteFormatter::lengthText(RouteGeometry::length(draft.waypoints)))
                               .arg(count)
                               .arg(count == 1 ? QStringLiteral("waypoint") : QStringLiteral("waypoints")));
    m_note->setText(m_coordinator.routeNote());
    m_note->setVisible(!m_coordinator.routeNote().isEmpty());

    const std::optional<RouteRun>& run = m_coordinator.activeRoute();
    // Without an active route the line is emptied and hidden, so it takes no room in the layout.
    m_running->setText(run ? QStringLiteral("Travelling on %1 at %2")
                                 .arg(run->deviceNames(), RouteFormatter::speedText(run->metresPerSecond))
                           : QString());
    m_running->setVisible(run.has_value());

    m_import->setEnabled(!working);
    // These two depend on the draft alone, so the draft can still be shortened or emptied while
    // location work runs. Import and Clear wait for that work to end.
    m_removeLast->setEnabled(count > 0);
    m_newRoute->setEnabled(count > 0);
    m_start->setEnabled(m_coordinator.canStartRoute());
    // An active route is enough to enable Clear, even when no device is selected; without one, a
    // selected device is needed.
    m_clear->setEnabled(!working && (run || m_coordinator.selectedDevice()));
    // One waypoint makes no line to travel, so the button needs at least two.
    m_save->setEnabled(count >= 2);
    showSpeed();
}

// Shows the coordinator's speed in both controls: the matching preset, or "Other speed" when none
// matches, and the number in the field.
void RouteControls::showSpeed()
{
    const double speed = m_coordinator.routeSpeed();
    // Starts at "Other speed", the last entry, and the loop stops before it. With four entries the
    // fallback is 3 and the indexes 0 to 2 are compared.
    int preset = m_presets->count() - 1;
    for (int i = 0; i + 1 < m_presets->count(); ++i) {
        // Speeds are floating-point values, so a tiny difference still counts as a match.
        if (std::abs(m_presets->itemData(i).toDouble() - speed) < 1e-9)
            preset = i;
    }
    // Without the blockers, setValue would emit valueChanged and send the shown number back as a
    // new speed. The field rounds to one decimal, so a speed of 1.44 would come back as 1.4.
    const QSignalBlocker blockPresets(m_presets);
    const QSignalBlocker blockSpeed(m_speed);
    m_presets->setCurrentIndex(preset);
    m_speed->setValue(speed);
}

// A preset sets the coordinator's speed. "Other speed" leaves the speed as it is and moves the
// focus to the field, where the user can type one.
void RouteControls::presetChosen(int index)
{
    const QVariant speed = m_presets->itemData(index);
    if (speed.isValid())
        m_coordinator.setRouteSpeed(speed.toDouble());
    else
        m_speed->setFocus();
    // After "Other speed" the old speed still holds, so showSpeed may select the preset that
    // matches it. The lines below put the user's entry back; a later showState selects the
    // matching preset again.
    showSpeed();
    if (!speed.isValid())
        m_presets->setCurrentIndex(index);
}

void RouteControls::chooseFile()
{
    // Not modal through a nested loop: the dialog reports the file and the panel goes on.
    if (!m_dialog) {
        // Made at the first click and kept as a child of this widget. The connection belongs
        // inside this branch: repeated at each click, it would import one chosen file several
        // times.
        m_dialog = new QFileDialog(this, QStringLiteral("Import a Route"), QString(),
                                   QStringLiteral("Routes (*.gpx *.geojson *.json);;All files (*)"));
        m_dialog->setObjectName(QStringLiteral("importRouteDialog"));
        m_dialog->setFileMode(QFileDialog::ExistingFile);
        connect(m_dialog, &QFileDialog::fileSelected, this, &RouteControls::importFile);
    }
    // Returns at once. A cancelled dialog emits no fileSelected, so the draft is left alone.
    m_dialog->open();
}

// The dialog and outside callers meet here, and the path is passed on as it came.
void RouteControls::importFile(const QString& path)
{
    m_coordinator.requestImportRoute(path);
}

} // namespace sandlark
