#pragma once

#include "support/FakeAccessibility.h"
#include "support/FakeApplicationServices.h"
#include "support/FakeScreenList.h"

#include <QJsonObject>

namespace sandlark::testing {

// A desktop scripted from a diagnostic report (see DiagnosticReport): Safari's menu bar and windows and the
// Simulator's windows as the report wrote them, built in a FakeAccessibility (over the fake runtime, handed
// out as the Mac's libraries would), with the running applications and the screens the report names. So a
// report taken on a Mac becomes a fixture as it is.
//
// What a report cannot say, it does as Safari does: pressing a leaf of a device's submenu opens an inspector
// window for it (after Safari's other windows), and an inspector window's close button closes it.
class ReportDesktop {
public:
    static constexpr qint64 safariProcess = 101;
    static constexpr qint64 simulatorProcess = 102;

    ReportDesktop(const QJsonObject& report, FakeAccessibility& desktop, FakeApplicationServices& applications,
                  FakeScreenList& screens);

    QList<AccessibilityElement> safariWindows() const;
    QList<AccessibilityElement> simulatorWindows() const;

private:
    AccessibilityElement build(const QJsonObject& node);
    AccessibilityElement application(const QJsonObject& tree, qint64 process);
    void openInspectorOnPress(const AccessibilityElement& page);
    void closeOnPress(const AccessibilityElement& button, const AccessibilityElement& window);
    QList<AccessibilityElement> windowsOf(const AccessibilityElement& application) const;

    FakeAccessibility& m_desktop;
    AccessibilityElement m_safari;
    AccessibilityElement m_simulator;
};

} // namespace sandlark::testing
