/*
 * Offers the two targets as entries whose item data is the coordinator's target value, and keeps
 * the box in step with the coordinator. A user's pick goes to setLocationTarget, and stateChanged
 * runs showState, which rewrites visibility, selection, enabled state and hover help from the
 * coordinator's current values.
 */
#include "ui/location/LocationTargetChoice.h"

#include "app/WorkspaceCoordinator.h"
#include "core/NameList.h"
#include "ui/widgets/HoverText.h"
#include "ui/widgets/WheelNeedsFocus.h"

namespace sandlark {

namespace {

using Target = WorkspaceLocation::Target;

} // namespace

LocationTargetChoice::LocationTargetChoice(WorkspaceCoordinator& coordinator, QString actions,
                                           const QString& objectName, QWidget* parent)
    : QComboBox(parent), m_coordinator(coordinator), m_actions(std::move(actions))
{
    setObjectName(objectName);
    setAccessibleName(QStringLiteral("Send to"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addItem(QStringLiteral("This device"), static_cast<int>(Target::deviceInUse));
    addItem(QStringLiteral("All devices"), static_cast<int>(Target::allDevices));
    acceptWheelOnlyWithFocus(this);
    // The activated signal comes from a user's pick and not from setCurrentIndex, so showState can
    // set the entry without calling the coordinator back.
    connect(this, &QComboBox::activated, this,
            [this](int index) { m_coordinator.setLocationTarget(static_cast<Target>(itemData(index).toInt())); });
    connect(&m_coordinator, &WorkspaceCoordinator::stateChanged, this, &LocationTargetChoice::showState);
    showState();
}

void LocationTargetChoice::showState()
{
    const QList<SimulatorDevice> devices = m_coordinator.devicesInUse();
    setVisible(devices.size() > 1);
    // The entry is found by its data, so the order of the two addItem calls carries no meaning.
    setCurrentIndex(findData(static_cast<int>(m_coordinator.locationTarget())));
    setEnabled(!m_coordinator.isLocationWorking());
    QStringList names;
    for (const SimulatorDevice& device : devices)
        names.append(device.name);
    const std::optional<SimulatorDevice> inUse = m_coordinator.deviceInUse();
    // Device names come from outside: the hover help is plain text.
    setToolTip(plainHoverText(QStringLiteral("%1 act on %2 alone, or on every device of the workspace at once (%3)")
                                  .arg(m_actions, inUse ? inUse->name : QStringLiteral("the device in use"),
                                       nameList(names))));
}

} // namespace sandlark
