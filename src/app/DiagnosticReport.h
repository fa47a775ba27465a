#pragma once

#include "app/AXSupport.h"
#include "app/SystemPreflightProbing.h"
#include "core/Async.h"
#include "core/CommandRunning.h"
#include "core/Scheduler.h"

#include <QJsonObject>
#include <QString>
#include <QThreadPool>

namespace sandlark {

// One JSON report of what the workspace depends on, made to be shared after a run on a Mac: the setup
// facts, where xcode-select points, the iOS runtimes, the screens, and the accessibility trees that the
// workspace reads (Safari's menu bar down to the Develop menu's device submenus and their pages, Safari's
// and the Simulator's windows with their frames). To read the device submenus it opens the Develop menu and
// each device's submenu as the workspace does, and closes the menu again. No page content is read; page
// titles, and the titles of Safari's windows, are replaced by placeholders unless asked for. At most
// `elementLimit` elements are written.
//
// Elements are written as {"role", "subrole", "title", "description", "enabled", "childCount",
// "position": [x, y], "size": [w, h], "children": [...]}, with what an element has; positions and sizes in
// the accessibility interface's own top-left coordinates. Screens are in window-system coordinates (bottom-left
// origin). The Develop item also says whether the cancel that closed its menu succeeded ("cancelled").
class DiagnosticReport {
public:
    static constexpr int formatVersion = 1;
    static constexpr int elementLimit = 400;
    static constexpr auto format = "sandlark-diagnose";

    struct Sources {
        Scheduler& scheduler;
        AccessibilityApi& accessibility;
        ApplicationServices& applications;
        ScreenList& screens;
        SystemPreflightProbing& probe;
        CommandRunning& runner;
        // The programs asked where the developer tools are and which runtimes are installed.
        QString xcodeSelect;
        QString xcrun;
        // "macOS", or "simulated Mac".
        QString platform;
    };

    explicit DiagnosticReport(Sources sources);

    Task<QJsonObject> collect(bool withTitles);

private:
    Task<QJsonObject> xcodeSelectPath();
    Task<QJsonObject> runtimes();
    QJsonObject accessibilityTrees(bool withTitles) const;

    Sources m_sources;
    QThreadPool m_worker;
};

} // namespace sandlark
