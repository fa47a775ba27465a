#pragma once

#include "platform/AccessibilityApi.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "platform/simulated/SimulatedMacStore.h"

#include <memory>
#include <mutex>

namespace sandlark {

// The accessibility interface of the simulated Mac: Safari's menu bar with its Develop menu (one item per
// booted device, whose submenu lists the device's pages among Safari's settings and groups), Web Inspector
// windows with close buttons, and the Simulator's device windows. Every call sees the state file as it is
// now (the desktop built from it is kept until the state file changes, and answers every read); actions and frame changes are written
// back. Without trust every read gives none and every write or action fails; an unreadable state file looks
// like a Mac where nothing runs. Safe to call from any thread.
class SimulatedAccessibility : public AccessibilityApi {
public:
    explicit SimulatedAccessibility(SimulatedMacStore store);

    bool isProcessTrusted() const override;
    // With `prompt` the system asks the user, who allows access when the state says so.
    bool isProcessTrustedWithOptions(bool prompt) override;
    AccessibilityElement applicationElement(qint64 processIdentifier) override;
    std::optional<AccessibilityValue> copyAttributeValue(const AccessibilityElement& element,
                                                         const QString& attribute) override;
    bool setAttributeValue(const AccessibilityElement& element, const QString& attribute,
                           const AccessibilityValue& value) override;
    bool performAction(const AccessibilityElement& element, const QString& action) override;

    // The element's key on the simulated desktop (its stable path); empty for foreign handles.
    static QString keyOf(const AccessibilityElement& element);
    static AccessibilityElement elementFor(const QString& key);

private:
    // A state and the desktop built from it, kept together because the desktop refers to the state.
    struct View {
        View(std::shared_ptr<const SimulatedMacState> viewed, const SimulatedDesktop* previous)
            : state(std::move(viewed)), desktop(*state, previous) {}
        View(const View&) = delete;
        View& operator=(const View&) = delete;
        std::shared_ptr<const SimulatedMacState> state;
        SimulatedDesktop desktop;
    };

    // The desktop as the state file shows it now: the kept one while the store hands out the same state,
    // else one built from the kept one (whatever of it the state still shows as it was), whoever changed the
    // state. Throws SimulatedStateError.
    std::shared_ptr<const View> currentView() const;

    mutable SimulatedMacStore m_store;
    mutable std::mutex m_viewMutex;
    mutable std::shared_ptr<const View> m_view;
};

} // namespace sandlark
