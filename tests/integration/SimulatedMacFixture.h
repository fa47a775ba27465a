/*
 * Builds a small simulated Mac that tests can share as a base class. The simulated services are
 * all constructed on one store, so a change made through the user or change() is what the services
 * find there, and state() shows what they did.
 */
#pragma once

#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedApplicationServices.h"
#include "platform/simulated/SimulatedMacStore.h"
#include "platform/simulated/SimulatedMacUser.h"
#include "platform/simulated/SimulatedScreenList.h"
#include "platform/simulated/SimulatedSystemInfo.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

namespace sandlark::testing {

// A simulated Mac in a state file of its own: Safari running, "iPhone 16 Pro" booted with two pages.
class SimulatedMacFixture : public ::testing::Test {
protected:
    // Has to name a device of the default state, since the constructor dereferences the lookup.
    static inline const QString iPhonePro = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");

    SimulatedMacFixture()
        : store(directory.filePath(QStringLiteral("mac.json"))), accessibility(store), applications(store),
          screens(store), system(store), user(store)
    {
        SimulatedMacState state = SimulatedMacState::defaults();
        state.safariRunning = true;
        // The spaces around the title are deliberate: the inspector tests expect it back without
        // them.
        state.pageTitles.insert(QStringLiteral("https://example.com/shop"), QStringLiteral("  The Shop  "));
        state.device(iPhonePro)->state = QStringLiteral("Booted");
        docsPage = state.openPage(*state.device(iPhonePro), QStringLiteral("https://example.com/docs/intro"));
        shopPage = state.openPage(*state.device(iPhonePro), QStringLiteral("https://example.com/shop"));
        store.write(state);
    }

    // Returns a copy read at the time of the call, so a kept copy does not follow later changes.
    SimulatedMacState state() const { return store.read(); }
    void change(const std::function<void(SimulatedMacState&)>& edit) { store.update(edit); }

    // Declared first because the store's path lies in it; it is also destroyed last, after
    // everything that uses the store.
    QTemporaryDir directory;
    SimulatedMacStore store;
    SimulatedAccessibility accessibility;
    SimulatedApplicationServices applications;
    SimulatedScreenList screens;
    SimulatedSystemInfo system;
    SimulatedMacUser user;
    qint64 docsPage = 0;
    qint64 shopPage = 0;
};

} // namespace sandlark::testing
