/*
 * Checks the writer that applies profile changes on a thread of its own. A change is a function
 * handed to update; the writer opens its store through the given opener, applies waiting changes
 * in order and stores them together. The tests read the shared store and the write count after
 * waitUntilWritten or after the writer is destroyed, because before that the other thread may
 * still be using them.
 */
#include "core/ProfileWriter.h"
#include "core/MemoryDefaultsStore.h"
#include "core/ProfileRepository.h"

#include "support/ForwardingDefaultsStore.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <future>

using namespace sandlark;
using sandlark::testing::ForwardingDefaultsStore;

namespace {

const QString key = QStringLiteral("workspaceProfile");

class ProfileWriterTest : public ::testing::Test {
protected:
    // The function keeps a pointer to the fixture, and the stores it makes refer to its store and
    // counter, so a writer must be gone before the fixture is.
    ProfileWriter::StoreOpener opener()
    {
        return [this] { return std::make_unique<ForwardingDefaultsStore>(store, writes); };
    }
    // The list is optional and is filled when the change runs, not when it is handed over, so it
    // records the order of execution.
    static ProfileWriter::Change settingPage(const QString& url, QStringList* seen = nullptr)
    {
        return [url, seen](WorkspaceProfile& profile) {
            profile.pageURL = url;
            if (seen)
                seen->append(url);
        };
    }
    WorkspaceProfile stored() { return ProfileRepository(store, key).load(); }

    MemoryDefaultsStore store;
    int writes = 0;
};

TEST_F(ProfileWriterTest, ChangesAreWrittenOffTheCallersThreadAndThoseThatWaitAreWrittenTogether)
{
    WorkspaceProfile other = WorkspaceProfile::makeDefault(QDateTime::currentDateTimeUtc());
    other.columnRatios = ColumnRatios{1, 2, 3};
    // Stored without the writer. The ratios differ from the defaults, so a change that started
    // from a fresh profile instead of the stored one would show.
    ProfileRepository(store, key).save(other);
    writes = 0;
    std::promise<void> started;
    std::future<void> hasStarted = started.get_future();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread::id writerThread;
    QStringList seen;
    ProfileWriter writer(opener(), key);

    // The first change holds the writer; update must return regardless.
    writer.update([&, released](WorkspaceProfile& profile) {
        writerThread = std::this_thread::get_id();
        started.set_value();
        released.wait();
        profile.pageURL = QStringLiteral("http://a.test");
        seen.append(profile.pageURL);
    });
    // The first change must already be running before the others are handed over. Otherwise it
    // could be taken up together with them, and one write would be counted instead of two.
    hasStarted.wait();
    writer.update(settingPage(QStringLiteral("http://b.test"), &seen));
    writer.update(settingPage(QStringLiteral("http://c.test"), &seen));
    // Only now can the writer go on: it stores the first change, then finds the other two waiting.
    release.set_value();
    writer.waitUntilWritten();

    EXPECT_NE(writerThread, std::this_thread::get_id());
    EXPECT_EQ(seen, (QStringList{"http://a.test", "http://b.test", "http://c.test"}));
    EXPECT_EQ(writes, 2) << "the two changes that waited are one write";
    EXPECT_EQ(stored().pageURL, "http://c.test");
    EXPECT_EQ(stored().columnRatios, (ColumnRatios{1, 2, 3})) << "what another instance stored is kept";
}

TEST_F(ProfileWriterTest, ChangesStillPendingAreWrittenBeforeTheWriterIsGone)
{
    {
        // The inner block ends the writer's life before the checks, without a call to
        // waitUntilWritten.
        ProfileWriter writer(opener(), key);
        writer.update(settingPage(QStringLiteral("http://first.test")));
        writer.update(settingPage(QStringLiteral("http://last.test")));
    }

    EXPECT_EQ(stored().pageURL, "http://last.test");
    // Whether the two changes share a write depends on timing, so the count may be one or two.
    EXPECT_GE(writes, 1);
}

TEST_F(ProfileWriterTest, AWriterGivenNoChangeOpensNoStore)
{
    int opened = 0;
    {
        // This opener counts its own calls, because the write count alone would not reveal a store
        // opened for nothing.
        ProfileWriter writer(
            [this, &opened] {
                ++opened;
                return std::make_unique<ForwardingDefaultsStore>(store, writes);
            },
            key);
        writer.waitUntilWritten();
    }

    EXPECT_EQ(opened, 0);
    EXPECT_EQ(writes, 0);
}

} // namespace
