/*
 * Checks that a trusted accessibility check is remembered under a key of the defaults store, that
 * an untrusted one neither writes nor erases anything, and that unsuitable stored values do not
 * count as a grant.
 */
#include "app/AccessibilityGrantMemory.h"
#include "core/MemoryDefaultsStore.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace sandlark {
namespace {

const QString key = QStringLiteral("accessibilityGranted");

TEST(AccessibilityGrantMemoryTest, OnlyATrustedCheckIsRememberedAndAMissingTrustNeverForgetsIt)
{
    MemoryDefaultsStore store;
    AccessibilityGrantMemory memory(store, key);
    memory.note(false);
    EXPECT_FALSE(memory.grantedBefore());
    EXPECT_TRUE(store.keys().isEmpty()) << "a first run without trust writes nothing";

    memory.note(true);
    memory.note(false);
    EXPECT_TRUE(memory.grantedBefore());
    EXPECT_TRUE(AccessibilityGrantMemory(store, key).grantedBefore()) << "a relaunch reads it back";
    // The grant belongs to its key, so another key in the same store stays without one.
    EXPECT_FALSE(AccessibilityGrantMemory(store, QStringLiteral("otherKey")).grantedBefore());
}

TEST(AccessibilityGrantMemoryTest, AnythingElseUnderTheKeyIsNoGrant)
{
    struct Case {
        const char* name;
        QVariant stored;
    };
    // The number 1 and the text "1" both convert to true in a QVariant, so a plain toBool would
    // wrongly accept them.
    const QList<Case> cases{
        {"zero", QByteArray("0")},
        {"empty", QByteArray()},
        {"a number, not data", 1},
        {"text", QStringLiteral("1")},
    };
    for (const Case& c : cases) {
        MemoryDefaultsStore store;
        store.setValue(key, c.stored);
        AccessibilityGrantMemory memory(store, key);
        EXPECT_FALSE(memory.grantedBefore()) << c.name;
        memory.note(true);
        EXPECT_TRUE(memory.grantedBefore()) << c.name << ": a new grant replaces it";
    }
}

} // namespace
} // namespace sandlark
