/*
 * Shows the devices chosen for the workspace as a numbered list and lets the user add, remove and
 * reorder them. The coordinator owns the list of ids; this widget keeps the selected row and a
 * copy of the ids from when the workspace came into use. Each edit copies the coordinator's ids,
 * changes the copy and hands it back through change, and the view is then rendered from the
 * coordinator again. Rendering goes from list to buttons to note, and puts the keyboard focus
 * right at the end.
 */
#include "ui/workspace/WorkspaceDeviceList.h"

#include "app/WorkspaceCoordinator.h"
#include "ui/widgets/ControlStyles.h"
#include "ui/widgets/HoverText.h"
#include "ui/widgets/TextExcerpt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sandlark {

namespace {

// Limit given to oneLineExcerpt for a device name in a row; the tooltip is made from the full
// name.
constexpr qsizetype longestName = 120;
constexpr int most = WorkspaceCoordinator::maximumWorkspaceDevices;

// Finds the device by its id and returns a copy, or nothing when the coordinator's devices do not
// include it.
std::optional<SimulatorDevice> listed(const QList<SimulatorDevice>& devices, const QString& id)
{
    for (const SimulatorDevice& device : devices) {
        if (device.udid == id)
            return device;
    }
    return std::nullopt;
}

// A chosen device that is no longer among the devices keeps its row under its bare id, as in "X
// (not listed)", so that the user can still see and remove it.
QString entryText(const QList<SimulatorDevice>& devices, const QString& id)
{
    const std::optional<SimulatorDevice> device = listed(devices, id);
    return device ? device->displayName() : QStringLiteral("%1 (not listed)").arg(id);
}

// The description serves both screen readers and the tooltip. For the add button both are replaced
// at each render.
QPushButton* button(const QString& text, const QString& objectName, const QString& description, QWidget* parent)
{
    QPushButton* made = ControlStyles::borderedButton(text, QString(), objectName, parent);
    made->setFont(ControlStyles::caption());
    made->setAccessibleDescription(description);
    made->setToolTip(description);
    return made;
}

} // namespace

WorkspaceDeviceList::WorkspaceDeviceList(WorkspaceCoordinator& coordinator, QWidget* parent)
    : QWidget(parent), m_coordinator(coordinator)
{
    setObjectName(QStringLiteral("workspaceDeviceList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_caption = ControlStyles::label(QString(), QStringLiteral("workspaceDevicesCaption"), this);
    m_caption->setFont(ControlStyles::caption(QFont::Medium));
    header->addWidget(m_caption, 1);
    m_addButton = button(QStringLiteral("Add Picked Device"), QStringLiteral("addWorkspaceDeviceButton"),
                         QStringLiteral("Add the device in the picker to the workspace"), this);
    connect(m_addButton, &QPushButton::clicked, this, &WorkspaceDeviceList::add);
    header->addWidget(m_addButton);
    layout->addLayout(header);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("workspaceDevices"));
    m_list->setAccessibleName(QStringLiteral("Workspace devices"));
    m_list->setAccessibleDescription(
        QStringLiteral("The devices a start runs on, in their order. Alt+Up and Alt+Down move the selected one, "
                       "Delete removes it."));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setTextElideMode(Qt::ElideMiddle);
    // No scroll bars are needed, as renderList makes the list as high as all its rows.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Lets eventFilter see key presses before the list handles them.
    m_list->installEventFilter(this);
    // Another selected row changes which buttons can act, so it goes through the same render as a
    // change of the coordinator.
    connect(m_list, &QListWidget::currentRowChanged, this, &WorkspaceDeviceList::render);
    layout->addWidget(m_list);

    // The order buttons share a widget of their own so that they can be hidden together when the
    // list is empty.
    m_orderRow = new QWidget(this);
    auto* order = new QHBoxLayout(m_orderRow);
    order->setContentsMargins(0, 0, 0, 0);
    order->setSpacing(6);
    m_upButton = button(QStringLiteral("Move Up"), QStringLiteral("moveWorkspaceDeviceUpButton"),
                        QStringLiteral("Move the selected device one place up"), m_orderRow);
    connect(m_upButton, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    order->addWidget(m_upButton);
    m_downButton = button(QStringLiteral("Move Down"), QStringLiteral("moveWorkspaceDeviceDownButton"),
                          QStringLiteral("Move the selected device one place down"), m_orderRow);
    connect(m_downButton, &QPushButton::clicked, this, [this] { moveSelected(1); });
    order->addWidget(m_downButton);
    order->addStretch(1);
    m_removeButton = button(QStringLiteral("Remove"), QStringLiteral("removeWorkspaceDeviceButton"),
                            QStringLiteral("Remove the selected device from the workspace"), m_orderRow);
    connect(m_removeButton, &QPushButton::clicked, this, &WorkspaceDeviceList::removeSelected);
    order->addWidget(m_removeButton);
    ControlStyles::matchHeights({m_addButton, m_upButton, m_downButton, m_removeButton});
    layout->addWidget(m_orderRow);

    m_note = ControlStyles::label(QString(), QStringLiteral("workspaceDevicesNote"), this);
    m_note->setFont(ControlStyles::captionTwo());
    m_note->setWordWrap(true);
    ControlStyles::setTextRole(m_note, ControlStyles::TextRole::secondary);
    layout->addWidget(m_note);

    connect(&m_coordinator, &WorkspaceCoordinator::stateChanged, this, &WorkspaceDeviceList::render);
    render();
}

// The order matters: renderButtons reads the row that renderList selects, and keepFocus needs the
// final enabled and visible state of the controls.
void WorkspaceDeviceList::render()
{
    // Noted before anything changes, because hiding or disabling a control can move the focus.
    QWidget* focusedBefore = QApplication::focusWidget();
    const QStringList& ids = m_coordinator.workspaceDeviceIDs();
    const WorkspacePhase phase = m_coordinator.phase();
    const bool inUse = phase != WorkspacePhase::idle && phase != WorkspacePhase::failed;
    // The ids are copied at the first render that finds the workspace in use, and dropped once it
    // is idle or failed. The copy must not be renewed in between, or it would equal the current
    // ids and the note about later changes would not appear.
    if (!inUse)
        m_idsAtStart.reset();
    else if (!m_idsAtStart)
        m_idsAtStart = ids;
    m_caption->setText(ids.isEmpty() ? QStringLiteral("Workspace devices")
                                     : QStringLiteral("Workspace devices · %1 of %2").arg(ids.size()).arg(most));
    renderList(ids);
    renderButtons(ids);
    renderNote(ids);
    keepFocus(focusedBefore);
}

// Rebuilds the rows when their texts differ from those shown, then restores the selection and fits
// the height.
void WorkspaceDeviceList::renderList(const QStringList& ids)
{
    const QList<SimulatorDevice>& devices = m_coordinator.devices();
    // The texts include the position, so moving a device changes the text of the rows it passes
    // and leads to a rebuild.
    QStringList texts;
    for (qsizetype index = 0; index < ids.size(); ++index)
        texts << QStringLiteral("%1. %2").arg(index + 1).arg(oneLineExcerpt(entryText(devices, ids[index]), longestName));
    QStringList shown;
    for (int row = 0; row < m_list->count(); ++row)
        shown << m_list->item(row)->text();
    // A row asked for by change wins over the current one and is used once. It has to be read
    // before the list is cleared, which loses the current row.
    const qsizetype selected = m_rowToSelect.value_or(selectedRow());
    m_rowToSelect.reset();
    if (shown != texts) {
        // Clearing and filling change the current row, which would call render again halfway
        // through without the blocker.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        for (qsizetype index = 0; index < ids.size(); ++index) {
            auto* item = new QListWidgetItem(texts[index], m_list);
            item->setData(Qt::UserRole, ids[index]);
            item->setToolTip(plainHoverText(entryText(devices, ids[index])));
        }
    }
    // Keeps the selection inside the list: after the last of three devices is removed, row 2 is
    // clamped to row 1, and a missing selection (-1) becomes row 0. The empty case is split off
    // because std::clamp needs a lower bound not above the upper one.
    const int row = ids.isEmpty() ? -1 : int(std::clamp<qsizetype>(selected, 0, ids.size() - 1));
    if (m_list->currentRow() != row) {
        const QSignalBlocker blocker(m_list);
        m_list->setCurrentRow(row);
    }
    m_list->setVisible(!ids.isEmpty());
    m_orderRow->setVisible(!ids.isEmpty());
    // Three rows of 20 pixels with a frame of 1 give 3 * 20 + 2 * 1 = 62. The row hint exists when
    // there is at least one row, hence the check.
    if (!ids.isEmpty())
        m_list->setFixedHeight(m_list->sizeHintForRow(0) * int(ids.size()) + 2 * m_list->frameWidth());
}

void WorkspaceDeviceList::renderButtons(const QStringList& ids)
{
    const std::optional<SimulatorDevice> picked = m_coordinator.selectedDevice();
    const qsizetype row = selectedRow();
    const bool added = picked && ids.contains(picked->udid);
    // add tests the same three conditions again, so a change to one belongs in both places.
    m_addButton->setEnabled(picked && !added && ids.size() < most);
    // The reasons are tested in turn, so a device that is already in a full workspace is reported
    // as already added and not as one too many.
    QString addHelp;
    if (!picked)
        addHelp = QStringLiteral("No device is picked");
    else if (added)
        addHelp = QStringLiteral("%1 is in the workspace already").arg(picked->name);
    else if (ids.size() >= most)
        addHelp = QStringLiteral("A workspace holds at most %1 devices").arg(most);
    else
        addHelp = QStringLiteral("Add %1 to the workspace").arg(picked->name);
    // Also what a screen reader says of the button: why it cannot act, when it cannot.
    m_addButton->setAccessibleDescription(addHelp);
    m_addButton->setToolTip(plainHoverText(addHelp));
    m_removeButton->setEnabled(row >= 0);
    m_upButton->setEnabled(row > 0);
    // With three devices, row 0 can move down but not up, and row 2 can move up but not down, as 2
    // + 1 < 3 is false.
    m_downButton->setEnabled(row >= 0 && row + 1 < ids.size());
}

// The note about a later start comes before the others. The comparison includes the order, so a
// mere move counts as a change, and undoing it brings the usual note back.
void WorkspaceDeviceList::renderNote(const QStringList& ids)
{
    if (m_idsAtStart && *m_idsAtStart != ids) {
        m_note->setText(QStringLiteral("Changes apply from the next start; the workspace goes on with the devices "
                                       "it started with."));
        return;
    }
    if (ids.isEmpty()) {
        m_note->setText(QStringLiteral("Start uses the picked device. Add devices to start up to %1 at once.").arg(most));
        return;
    }
    m_note->setText(ids.size() < most ? QStringLiteral("Start uses these devices, in this order.")
                                      : QStringLiteral("Start uses these devices, in this order. A workspace holds "
                                                       "at most %1.")
                                            .arg(most));
}

void WorkspaceDeviceList::keepFocus(QWidget* focusedBefore)
{
    // A button that turns disabled (or a list that hides) while it has the focus would hand it to a control
    // far below; it goes to the nearest one that can still act instead.
    const QList<QWidget*> own{m_addButton, m_removeButton, m_upButton, m_downButton, m_list};
    // The membership test comes first and also covers a null focus widget, so the pointer is not
    // used unless it is one of these controls. Focus elsewhere in the application is left alone.
    if (!own.contains(focusedBefore) || (focusedBefore->isEnabled() && focusedBefore->isVisibleTo(this)))
        return;
    // The list is preferred, and the add button is the fallback when the list is hidden. If
    // neither can take the focus, it stays where Qt put it.
    for (QWidget* next : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_addButton)}) {
        if (next->isEnabled() && next->isVisibleTo(this)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Gives -1 when no row is current, which the callers must check.
qsizetype WorkspaceDeviceList::selectedRow() const
{
    return m_list->currentRow();
}

// The single way by which edits reach the coordinator.
void WorkspaceDeviceList::change(const QStringList& ids, qsizetype selected)
{
    // Set before the coordinator is told, because its signal may render at once and has to find
    // the row there.
    m_rowToSelect = selected;
    m_coordinator.setWorkspaceDeviceIDs(ids);
    // Rendered by the coordinator's change; again here for a change that left the list as it was.
    render();
}

void WorkspaceDeviceList::add()
{
    const std::optional<SimulatorDevice> picked = m_coordinator.selectedDevice();
    QStringList ids = m_coordinator.workspaceDeviceIDs();
    // Adding without a picked device, adding one twice or going beyond the maximum leaves the list
    // as it is.
    if (!picked || ids.contains(picked->udid) || ids.size() >= most)
        return;
    ids.append(picked->udid);
    // Selects the new device, which is the last one.
    change(ids, ids.size() - 1);
}

// Checks the row against the coordinator's ids and not against the rows shown, since the ids are
// what is edited.
void WorkspaceDeviceList::removeSelected()
{
    const qsizetype row = selectedRow();
    QStringList ids = m_coordinator.workspaceDeviceIDs();
    if (row < 0 || row >= ids.size())
        return;
    ids.removeAt(row);
    // The same row is asked for again, so the device that moved up into the gap is selected; after
    // removing the last one, renderList clamps to the new last row.
    change(ids, row);
}

// Moves the device by the given number of places and keeps it selected. From row 0 a step of -1
// gives -1, which is out of range, so nothing happens.
void WorkspaceDeviceList::moveSelected(int by)
{
    const qsizetype row = selectedRow();
    QStringList ids = m_coordinator.workspaceDeviceIDs();
    const qsizetype to = row + by;
    if (row < 0 || row >= ids.size() || to < 0 || to >= ids.size())
        return;
    ids.move(row, to);
    change(ids, to);
}

// Returning true keeps a handled key from also reaching the list; other events go on to the base
// class.
bool WorkspaceDeviceList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::AltModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            moveSelected(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)) {
            removeSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sandlark
