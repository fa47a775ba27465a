/*
 * Checks the in-memory settings store together with keepUnreadableAside, which saves a value under
 * a side key of that store. The store takes values of different kinds: value() returns what is
 * there, while data() answers only for byte arrays and gives nullopt otherwise. Every test starts
 * with its own empty store, writes through one path and reads back through the other.
 */
#include "core/MemoryDefaultsStore.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;

TEST(MemoryDefaultsStore, KeepsDataValuesAndReadsOtherKindsAsNone)
{
    MemoryDefaultsStore store;
    EXPECT_EQ(store.data("k"), std::nullopt);

    // The length is given because the first byte is NUL; built from the bare literal, the array
    // would be empty.
    store.setData("k", QByteArray("\0@{x}", 5));
    EXPECT_EQ(store.data("k"), QByteArray("\0@{x}", 5));
    // Storing an empty array is not the same as storing nothing: data() then returns an empty
    // value instead of nullopt.
    store.setData("k", QByteArray());
    EXPECT_EQ(store.data("k"), QByteArray());

    for (const QVariant& other :
         {QVariant(QStringLiteral("[]")), QVariant(3), QVariant(true), QVariant(QStringList{"a"})}) {
        store.setValue("k", other);
        EXPECT_EQ(store.data("k"), std::nullopt) << other.typeName();
        EXPECT_EQ(store.value("k"), other);
    }

    store.remove("k");
    EXPECT_EQ(store.value("k"), std::nullopt);
    EXPECT_TRUE(store.keys().isEmpty());
}

TEST(KeepUnreadableAside, UsesTheFirstFreeSideKeyOrTheOneHoldingTheSameBytes)
{
    MemoryDefaultsStore store;
    EXPECT_EQ(keepUnreadableAside(store, "list", QByteArray("one")), "list.unreadable");
    EXPECT_EQ(keepUnreadableAside(store, "list", QByteArray("two")), "list.unreadable.2");
    // The search stops at a side key with equal bytes, so "one" gets its first key back and
    // "three" then takes .3.
    EXPECT_EQ(keepUnreadableAside(store, "list", QByteArray("one")), "list.unreadable");
    EXPECT_EQ(keepUnreadableAside(store, "list", QByteArray("three")), "list.unreadable.3");
    EXPECT_EQ(store.data("list.unreadable"), QByteArray("one"));
    EXPECT_EQ(store.data("list.unreadable.2"), QByteArray("two"));
    EXPECT_EQ(store.data("list.unreadable.3"), QByteArray("three"));
    EXPECT_EQ(store.data("list"), std::nullopt);
}

TEST(KeepUnreadableAside, ASideKeyHoldingAnythingIsNotFreeAndValuesOfAnyKindAreKept)
{
    MemoryDefaultsStore store;
    store.setValue("list.unreadable", QStringLiteral("a note edited in by hand"));
    store.setValue("list.unreadable.2", 7);
    store.setData("list.unreadable.3", QByteArray());
    // Text, a number and even an empty array all occupy a key, so the first three are passed over
    // and .4 is used.
    EXPECT_EQ(keepUnreadableAside(store, "list", QStringLiteral("[{\"hand\":\"written\"}]")), "list.unreadable.4");
    EXPECT_EQ(keepUnreadableAside(store, "list", 3), "list.unreadable.5");
    EXPECT_EQ(keepUnreadableAside(store, "list", 7), "list.unreadable.2") << "the same value is not kept twice";
    EXPECT_EQ(store.value("list.unreadable"), QVariant(QStringLiteral("a note edited in by hand")));
    EXPECT_EQ(store.value("list.unreadable.3"), QVariant(QByteArray()));
    EXPECT_EQ(store.value("list.unreadable.4"), QVariant(QStringLiteral("[{\"hand\":\"written\"}]")));
    EXPECT_EQ(store.value("list.unreadable.5"), QVariant(3));
}
