#include "core/MemoryDefaultsStore.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;

TEST(MemoryDefaultsStore, KeepsDataValuesAndReadsOtherKindsAsNone)
{
    MemoryDefaultsStore store;
    EXPECT_EQ(store.data("k"), std::nullopt);

    store.setData("k", QByteArray("\0@{x}", 5));
    EXPECT_EQ(store.data("k"), QByteArray("\0@{x}", 5));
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
    EXPECT_EQ(keepUnreadableAside(store, "list", "one"), "list.unreadable");
    EXPECT_EQ(keepUnreadableAside(store, "list", "two"), "list.unreadable.2");
    EXPECT_EQ(keepUnreadableAside(store, "list", "one"), "list.unreadable");
    EXPECT_EQ(keepUnreadableAside(store, "list", "three"), "list.unreadable.3");
    EXPECT_EQ(store.data("list.unreadable"), QByteArray("one"));
    EXPECT_EQ(store.data("list.unreadable.2"), QByteArray("two"));
    EXPECT_EQ(store.data("list.unreadable.3"), QByteArray("three"));
    EXPECT_EQ(store.data("list"), std::nullopt);
}
