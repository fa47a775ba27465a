#include "ui/shell/SimulatedDesktopWindows.h"

#include "platform/simulated/SimulatedDesktop.h"
#include "platform/simulated/SimulatedMacUser.h"
#include "ui/shell/SimulatedWindowStandIn.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>

namespace sandlark {

namespace {

// The accessibility interface's top-left coordinates as Qt places windows. The adapters flip them through the
// window-system coordinates of QtScreenList, whose origin is Qt's x = 0 at the primary screen's bottom, which
// leaves x unchanged and measures y from the primary screen's top edge.
QRect frameOf(const Point& position, const Size& size)
{
    // With the primary screen's top at 0, position (100.4, 50.6) and size (0, 300) give x 100, y
    // 51, width 1 and height 300. The minimum of 1 keeps the rectangle from being empty.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const int top = primary ? primary->geometry().top() : 0;
    return QRect(qRound(position.x), top + qRound(position.y), qMax(1, qRound(size.width)),
                 qMax(1, qRound(size.height)));
}

// The prefixes keep device and inspector keys apart, since both kinds share one hash.
QString simulatorKey(const QString& udid)
{
    return QStringLiteral("simulator_%1").arg(udid);
}

QString inspectorKey(qint64 id)
{
    return QStringLiteral("inspector_%1").arg(id);
}

} // namespace

SimulatedDesktopWindows::SimulatedDesktopWindows(SimulatedMacStore store, QObject* parent)
    : QObject(parent), m_store(std::move(store))
{
    setObjectName(QStringLiteral("simulatedDesktopWindows"));
    m_timer.setInterval(pollMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &SimulatedDesktopWindows::synchronize);
    // The first tick comes one interval after construction; a caller that wants the windows sooner
    // calls synchronize() itself.
    m_timer.start();
}

SimulatedDesktopWindows::~SimulatedDesktopWindows()
{
    for (const Shown& shown : std::as_const(m_shown))
        delete shown.window.data();
}

QList<SimulatedWindowStandIn*> SimulatedDesktopWindows::windows() const
{
    QList<SimulatedWindowStandIn*> result;
    for (const Shown& shown : m_shown) {
        if (shown.window)
            result.append(shown.window);
    }
    return result;
}

SimulatedWindowStandIn* SimulatedDesktopWindows::standIn(const QString& key, int kind)
{
    Shown& shown = m_shown[key];
    if (!shown.window)
        shown.window = new SimulatedWindowStandIn(static_cast<SimulatedWindowStandIn::Kind>(kind), key);
    return shown.window;
}

void SimulatedDesktopWindows::place(Shown& shown, const QRect& frame)
{
    // Only a change in the simulated frame moves a visible window, so one that a person has
    // dragged stays put until then. The visibility test brings back a window that is hidden while
    // the state still lists it.
    if (shown.frame == frame && shown.window->isVisible())
        return;
    shown.frame = frame;
    // Shown first: a window learns its decorations from the window system once it is on screen. move()
    // places the whole window, decorations included, as the simulated frame does.
    shown.window->show();
    // The simulated size includes decorations, but resize() sets the inner size. If the title bar
    // adds 28 pixels of height, a frame of 400 by 800 leaves 400 by 772 for the content.
    const QSize decorations = shown.window->frameGeometry().size() - shown.window->geometry().size();
    shown.window->move(frame.topLeft());
    shown.window->resize(frame.size() - decorations);
}

void SimulatedDesktopWindows::synchronize()
{
    SimulatedMacState state;
    try {
        state = m_store.read();
    } catch (const SimulatedStateError&) {
        return; // a state being rewritten or broken: keep what is shown
    }
    QSet<QString> present;
    if (state.simulatorRunning) {
        for (const SimulatedDevice& device : std::as_const(state.devices)) {
            if (!device.shownInSimulator)
                continue;
            const QString key = simulatorKey(device.udid);
            present.insert(key);
            SimulatedWindowStandIn* window =
                standIn(key, static_cast<int>(SimulatedWindowStandIn::Kind::simulatorDevice));
            QStringList lines{state.runtimeDisplayName(device.runtimeIdentifier), device.state};
            for (const SimulatedPage& page : device.pages)
                lines.append(QStringLiteral("Safari: %1").arg(SimulatedDesktop::pageTitle(page)));
            window->setContent(SimulatedDesktop::simulatorWindowTitle(state, device), device.name, lines);
            const QString udid = device.udid;
            window->setOnClose([store = m_store, udid]() mutable {
                try {
                    store.update([&udid](SimulatedMacState& changed) {
                        if (SimulatedDevice* closed = changed.device(udid))
                            closed->shownInSimulator = false;
                    });
                } catch (const SimulatedStateError&) {
                }
            });
            place(m_shown[key], frameOf(device.windowPosition, device.windowSize));
        }
    }
    if (state.safariRunning) {
        for (const SimulatedInspectorWindow& inspector : std::as_const(state.inspectorWindows)) {
            const QString key = inspectorKey(inspector.id);
            present.insert(key);
            SimulatedWindowStandIn* window = standIn(key, static_cast<int>(SimulatedWindowStandIn::Kind::webInspector));
            QStringList lines;
            // The device may be missing from the state; the inspector window is then shown with
            // its title and no lines.
            if (const SimulatedDevice* device = state.device(inspector.deviceUdid)) {
                lines.append(QStringLiteral("Device: %1").arg(device->name));
                for (const SimulatedPage& page : device->pages) {
                    if (page.id == inspector.pageId)
                        lines.append(QStringLiteral("Page: %1").arg(page.url));
                }
            }
            window->setContent(inspector.title, inspector.title, lines);
            const qint64 id = inspector.id;
            window->setOnClose([store = m_store, id] {
                try {
                    SimulatedMacUser(store).closeInspectorWindow(id);
                } catch (const SimulatedStateError&) {
                }
            });
            place(m_shown[key], frameOf(inspector.position, inspector.size));
        }
    }
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (present.contains(it.key()) && it->window) {
            ++it;
            continue;
        }
        if (it->window) {
            it->window->setOnClose({});
            it->window->deleteLater();
        }
        // erase() returns the next entry, which is why the loop header does not advance the
        // iterator.
        it = m_shown.erase(it);
    }
}

} // namespace sandlark
