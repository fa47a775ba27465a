#pragma once

#include "platform/simulated/SimulatedMacStore.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

namespace sandlark {

class SimulatedWindowStandIn;

// Shows the simulated Mac's Simulator device windows and Web Inspector windows as real windows on this
// display, kept in step with the state file: windows appear, move and go away as the simulated windows
// do. The frames in the state are in the accessibility interface's top-left coordinates, which on this
// display are Qt's global coordinates measured from the primary screen's top edge. Closing a
// stand-in closes the simulated window it stands for.
class SimulatedDesktopWindows final : public QObject {
    Q_OBJECT

public:
    static constexpr int pollMilliseconds = 250;

    explicit SimulatedDesktopWindows(SimulatedMacStore store, QObject* parent = nullptr);
    ~SimulatedDesktopWindows() override;

    // Reads the state now and brings the windows in line with it.
    void synchronize();
    QList<SimulatedWindowStandIn*> windows() const;

private:
    struct Shown {
        QPointer<SimulatedWindowStandIn> window;
        QRect frame; // the frame last taken from the state (top-left coordinates)
    };

    SimulatedWindowStandIn* standIn(const QString& key, int kind);
    void place(Shown& shown, const QRect& frame);

    SimulatedMacStore m_store;
    QHash<QString, Shown> m_shown;
    QTimer m_timer;
};

} // namespace sandlark
