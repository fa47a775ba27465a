#pragma once

#include "app/AXSupport.h"
#include "app/WorkspaceArranging.h"

#include <QList>

#include <memory>
#include <optional>

namespace sandlark {

// Tiles the control window, the Simulator's device window and the Web Inspector window side by side on
// one screen, and puts them back. The frame each window had before the workspace first moved it is kept
// until restore(), whatever re-tiling happens meanwhile; a restore without accessibility trust puts back only
// the control window and keeps the other frames for the next one. The control window is held weakly. UI
// thread only.
class AXWorkspaceArranger final : public WorkspaceArranging {
public:
    AXWorkspaceArranger(AccessibilityApi& accessibility, ApplicationServices& applications, ScreenList& screens);

    // A null control window is left out: it is neither saved nor moved.
    void tile(std::shared_ptr<HostWindow> controlWindow, const QString& simulatorDeviceName,
              const std::optional<AccessibilityElement>& inspectorWindow, const ColumnRatios& ratios) override;
    void restore() override;

private:
    struct SavedAXFrame {
        AccessibilityElement element;
        Rect frame;
    };

    AccessibilityElement simulatorWindow(const QString& deviceName) const;
    std::optional<Screen> screenFor(const HostWindow* controlWindow) const;
    void saveFrameIfNeeded(const AccessibilityElement& element);

    AXSupport m_ax;
    ScreenList& m_screens;
    std::weak_ptr<HostWindow> m_savedControlWindow;
    std::optional<Rect> m_savedControlFrame;
    QList<SavedAXFrame> m_savedAXFrames;
};

} // namespace sandlark
