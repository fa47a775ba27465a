/*
 * Runs the macOS accessibility backend against a fake runtime, so that conversions, platform
 * errors, time-outs and reference counts can be arranged and checked without a real application.
 * Most tests set up elements on the desktop, call the interface through mac, and compare the
 * result by value, by identifier or by handle. The runtime adds what the desktop alone does not
 * provide, such as a failing next call, a disabled interface or a hung element. The three belong
 * to one backend and share its state, so a fault set in a test affects the calls after it. The
 * last two tests turn to the fake runtime itself and its counting of live objects.
 */
#include "platform/macos/MacAccessibility.h"
#include "platform/macos/CFValueConversion.h"
#include "support/AccessibilityBackend.h"
#include "support/QtPrinting.h"
#include "support/macos/FakeMacRuntime.h"

#include <gtest/gtest.h>

#include <thread>

namespace sandlark {
namespace {

using testing::AccessibilityBackend;
using testing::AccessibilityBackendKind;
using testing::FakeAccessibility;
using testing::FakeMacRuntime;

const QString press = QStringLiteral("AXPress");

// The desktop's identifiers of the elements a value holds: a test of the conversions wants to see which
// elements came back, not only equal ones.
QList<quint64> identifiersOf(const FakeMacRuntime& runtime, const AccessibilityValue& value)
{
    // A single element gives one identifier and a list gives them in its own order. Text, numbers,
    // points and sizes give an empty list, so for those kinds comparing two results adds nothing
    // to the comparison of the values.
    QList<quint64> identifiers;
    if (const auto* element = std::get_if<AccessibilityElement>(&value))
        identifiers.append(runtime.identifierOf(*element));
    if (const auto* list = std::get_if<QList<AccessibilityElement>>(&value))
        for (const AccessibilityElement& element : *list)
            identifiers.append(runtime.identifierOf(element));
    return identifiers;
}

class MacAccessibilityTest : public ::testing::Test {
protected:
    // The pointer may be dereferenced because the backend below is created as the kind that runs
    // over the fake runtime.
    FakeMacRuntime& runtime() { return *backend.runtime(); }

    // Has to stay the first member: the two references below are bound to parts of it when the
    // fixture is built.
    AccessibilityBackend backend{AccessibilityBackendKind::macOverFakeRuntime};
    FakeAccessibility& desktop = backend.desktop();
    AccessibilityApi& mac = backend.api();
};

TEST_F(MacAccessibilityTest, ReadsConvertEveryKindOfValue)
{
    const AccessibilityElement first = desktop.createElement(QStringLiteral("first"));
    const AccessibilityElement second = desktop.createElement(QStringLiteral("second"));
    struct Case {
        const char* name;
        QString attribute;
        AccessibilityValue stored;
        AccessibilityValue read;
    };
    // The values are picked for the conversions they strain: the fox needs a surrogate pair in
    // UTF-16, 1099511627776 is 2 to the power of 40 and does not fit in 32 bits, and booleans are
    // expected back as the numbers 1 and 0.
    const QList<Case> cases{
        {"text outside the basic plane", QStringLiteral("AXTitle"), QStringLiteral("Café 🦊 — 日本"),
         QStringLiteral("Café 🦊 — 日本")},
        {"empty text", QStringLiteral("AXTitle"), QString(), QString()},
        {"number", QStringLiteral("AXValue"), 2.5, 2.5},
        {"whole number, of an integer type", QStringLiteral("AXNumberOfCharacters"), 12.0, 12.0},
        {"large whole number", QStringLiteral("AXValue"), 1099511627776.0, 1099511627776.0},
        {"negative whole number", QStringLiteral("AXValue"), -3.0, -3.0},
        {"boolean true as one", QStringLiteral("AXEnabled"), 1.0, 1.0},
        {"boolean false as zero", QStringLiteral("AXEnabled"), 0.0, 0.0},
        {"point", QStringLiteral("AXPosition"), Point{-12.5, 40}, Point{-12.5, 40}},
        {"size", QStringLiteral("AXSize"), Size{800, 600.5}, Size{800, 600.5}},
        {"element", QStringLiteral("AXMenuBar"), first, first},
        {"list of elements", QStringLiteral("AXChildren"), QList<AccessibilityElement>{first, second},
         QList<AccessibilityElement>{first, second}},
        {"empty list", QStringLiteral("AXWindows"), QList<AccessibilityElement>{}, QList<AccessibilityElement>{}},
    };
    // A new element for each case, since several cases use the same attribute and could otherwise
    // read a value left by an earlier one.
    for (const Case& c : cases) {
        const AccessibilityElement element = desktop.createElement();
        desktop.setAttribute(element, c.attribute, c.stored);
        const std::optional<AccessibilityValue> read = mac.copyAttributeValue(element, c.attribute);
        ASSERT_TRUE(read.has_value()) << c.name;
        // Compares which kind of value came back before its content, so a number returned as text
        // shows up as a wrong kind.
        EXPECT_EQ(read->index(), c.read.index()) << c.name;
        EXPECT_TRUE(*read == c.read) << c.name;
        EXPECT_EQ(identifiersOf(runtime(), *read), identifiersOf(runtime(), c.read)) << c.name;
    }
}

TEST_F(MacAccessibilityTest, AReadElementIsAHandleOfItsOwnThatOutlivesTheRead)
{
    const AccessibilityElement menuBar = desktop.createElement(QStringLiteral("menu bar"));
    const AccessibilityElement application = desktop.createElement();
    desktop.setAttribute(application, QStringLiteral("AXMenuBar"), menuBar);
    desktop.registerApplication(42, application);

    // The interface hands out a handle of its own: equal to the registered element and with the
    // same identifier, but a different object underneath.
    const AccessibilityElement handle = mac.applicationElement(42);
    EXPECT_EQ(runtime().identifierOf(handle), runtime().identifierOf(application));
    EXPECT_EQ(handle, application);
    EXPECT_NE(handle.object(), application.object());
    std::optional<AccessibilityValue> read = mac.copyAttributeValue(handle, QStringLiteral("AXMenuBar"));
    ASSERT_TRUE(read.has_value());
    // The copy must hold a reference of its own, because the value it came from is dropped on the
    // next line. A merely borrowed reference would leave the last read working on a released
    // object.
    const AccessibilityElement kept = std::get<AccessibilityElement>(*read);
    read.reset();
    EXPECT_EQ(mac.copyAttributeValue(kept, QStringLiteral("AXTitle")), AccessibilityValue(QStringLiteral("menu bar")));
}

TEST_F(MacAccessibilityTest, ElementsAreTheSameWhenCFEqualSaysSoWhateverTheirHashes)
{
    const AccessibilityElement first = desktop.createElement(QStringLiteral("first"));
    // Created only to take up a place in the order: the first and third elements then share a
    // hash, which the assertion below confirms before anything relies on it.
    desktop.createElement(QStringLiteral("between"));
    const AccessibilityElement third = desktop.createElement(QStringLiteral("third"));
    ASSERT_EQ(first.hash(), third.hash()) << "the fake runtime gives elements colliding hashes";

    EXPECT_NE(first, third);
    // A second handle to one element is equal although its object differs, while the first and
    // third differ although their hashes match. So neither the pointer nor the hash can stand in
    // for CFEqual.
    EXPECT_EQ(first, desktop.duplicateHandle(first));
    EXPECT_NE(first.object(), desktop.duplicateHandle(first).object());
    desktop.setAttribute(first, QStringLiteral("AXChildren"), QList<AccessibilityElement>{third});
    const std::optional<AccessibilityValue> children = mac.copyAttributeValue(first, QStringLiteral("AXChildren"));
    ASSERT_TRUE(children.has_value());
    const QList<AccessibilityElement> read = std::get<QList<AccessibilityElement>>(*children);
    // The list holds only the third element, so a search that trusted the hash would wrongly find
    // the first one too.
    EXPECT_TRUE(read.contains(third));
    EXPECT_FALSE(read.contains(first));
}

TEST_F(MacAccessibilityTest, WritesConvertTheirValuesAndAListIsRefusedUntried)
{
    const AccessibilityElement target = desktop.createElement();
    struct Case {
        const char* name;
        QString attribute;
        AccessibilityValue written;
        bool accepted;
    };
    // Each writable kind is sent once. The list is the one value that must be turned down.
    const QList<Case> cases{
        {"point", QStringLiteral("AXPosition"), Point{10, 20.5}, true},
        {"size", QStringLiteral("AXSize"), Size{640, 480}, true},
        {"text outside the basic plane", QStringLiteral("AXValue"), QStringLiteral("🦊 fox"), true},
        {"number", QStringLiteral("AXValue"), 3.0, true},
        {"element", QStringLiteral("AXMain"), target, true},
        {"list", QStringLiteral("AXChildren"), QList<AccessibilityElement>{target}, false},
    };
    for (const Case& c : cases) {
        const AccessibilityElement element = desktop.createElement();
        EXPECT_EQ(mac.setAttributeValue(element, c.attribute, c.written), c.accepted) << c.name;
        // Counts the writes that reached the desktop. Zero for the list shows that it was refused
        // before the platform was called, and not by the platform.
        EXPECT_EQ(desktop.setCount(element, c.attribute), c.accepted ? 1 : 0) << c.name;
        if (c.accepted) {
            // Read from the desktop directly and not through mac, so a mistake made alike in both
            // directions of the conversion cannot cancel itself out.
            const std::optional<AccessibilityValue> stored = desktop.attribute(element, c.attribute);
            ASSERT_TRUE(stored.has_value()) << c.name;
            EXPECT_TRUE(*stored == c.written) << c.name;
        }
    }
}

TEST_F(MacAccessibilityTest, ThePlatformsErrorsGiveEmptyReadsAndRefusedCalls)
{
    // The name given here is what AXTitle returns, and no description is set, which makes
    // AXDescription the case of a missing value.
    const AccessibilityElement element = desktop.createElement(QStringLiteral("title"));
    const AccessibilityElement gone = desktop.createElement(QStringLiteral("gone"));
    // The handle stays in the test's hands while its element is gone from the desktop, as when an
    // application closes a window that somebody still refers to.
    desktop.destroy(gone);
    desktop.refuseWrites(element, QStringLiteral("AXSize"));

    EXPECT_FALSE(mac.copyAttributeValue(element, QStringLiteral("AXDescription")).has_value()) << "no value";
    EXPECT_FALSE(mac.copyAttributeValue(gone, QStringLiteral("AXTitle")).has_value()) << "invalid element";
    EXPECT_FALSE(mac.setAttributeValue(gone, QStringLiteral("AXSize"), Size{1, 1})) << "invalid element";
    EXPECT_FALSE(mac.setAttributeValue(element, QStringLiteral("AXSize"), Size{1, 1})) << "refused";
    EXPECT_FALSE(mac.performAction(gone, press)) << "invalid element";
    EXPECT_FALSE(mac.copyAttributeValue(AccessibilityElement(), QStringLiteral("AXTitle")).has_value());
    // Applies to the next read of this attribute only: the first read below fails and the second
    // succeeds, so the backend must not remember the element as broken.
    runtime().failNext(runtime().identifierOf(element), QStringLiteral("AXTitle"), kAXErrorCannotComplete);
    EXPECT_FALSE(mac.copyAttributeValue(element, QStringLiteral("AXTitle")).has_value()) << "cannot complete";
    EXPECT_TRUE(mac.copyAttributeValue(element, QStringLiteral("AXTitle")).has_value()) << "answers again";
    EXPECT_TRUE(mac.isProcessTrusted()) << "none of these says the permission is gone";
}

TEST_F(MacAccessibilityTest, APIDisabledIsAWithdrawnPermissionUntilTheInterfaceAnswersAgain)
{
    const AccessibilityElement element = desktop.createElement(QStringLiteral("title"));
    ASSERT_TRUE(mac.isProcessTrusted());

    // The switch in System Settings stays on, so the system's own trust check still says yes.
    runtime().setApiDisabled(true);
    // A withdrawn permission is noticed only through a call that fails for that reason, so until
    // the read below the answer is still yes.
    EXPECT_TRUE(mac.isProcessTrusted()) << "nothing has failed yet";
    EXPECT_FALSE(mac.copyAttributeValue(element, QStringLiteral("AXTitle")).has_value());
    EXPECT_FALSE(mac.isProcessTrusted());
    EXPECT_FALSE(mac.isProcessTrusted()) << "asking again does not forget it";

    runtime().setApiDisabled(false);
    // No other call comes between the switch and this question, so the check itself has to find
    // out that the interface answers again. Waiting for some later read to succeed would leave it
    // saying no here.
    EXPECT_TRUE(mac.isProcessTrusted());
    EXPECT_EQ(mac.copyAttributeValue(element, QStringLiteral("AXTitle")), AccessibilityValue(QStringLiteral("title")));
}

TEST_F(MacAccessibilityTest, TheOptionsCheckCountsAWithdrawnPermissionAsMissing)
{
    const AccessibilityElement element = desktop.createElement(QStringLiteral("title"));
    runtime().setApiDisabled(true);
    // This failed read is what makes the withdrawal known. The two checks after it must then say
    // no, whether or not they are allowed to prompt.
    EXPECT_FALSE(mac.copyAttributeValue(element, QStringLiteral("AXTitle")).has_value());
    EXPECT_FALSE(mac.isProcessTrustedWithOptions(false));
    EXPECT_FALSE(mac.isProcessTrustedWithOptions(true));
    EXPECT_EQ(desktop.promptCount(), 0) << "the system's own check says yes, so it shows no prompt";

    runtime().setApiDisabled(false);
    EXPECT_TRUE(mac.isProcessTrustedWithOptions(false));
}

TEST_F(MacAccessibilityTest, ATrustCheckThatSaysNoIsNeverOverruled)
{
    desktop.setTrusted(false);
    EXPECT_FALSE(mac.isProcessTrusted());
    // The press fails for want of trust. That failure must leave nothing behind that would turn
    // the answer to no after trust is granted below.
    EXPECT_FALSE(mac.performAction(desktop.createElement(), press));
    desktop.setTrusted(true);
    EXPECT_TRUE(mac.isProcessTrusted());
}

TEST_F(MacAccessibilityTest, APressThatCannotCompleteCountsWhenAMenuItemAnswersAfterwards)
{
    struct Case {
        const char* name;
        QString role;
        QString action;
        bool roleReadFails;
        bool succeeds;
    };
    // After a press that cannot complete, the element's role is read. An answer of AXMenuItem or
    // AXMenuBarItem makes the press count as done, while AXButton leaves it failed. No answer at
    // all, or an action other than the press, leaves it failed as well.
    const QList<Case> cases{
        {"menu item", QStringLiteral("AXMenuItem"), press, false, true},
        {"menu bar item", QStringLiteral("AXMenuBarItem"), press, false, true},
        {"button", QStringLiteral("AXButton"), press, false, false},
        {"menu item that does not answer either", QStringLiteral("AXMenuItem"), press, true, false},
        {"another action", QStringLiteral("AXMenuItem"), QStringLiteral("AXCancel"), false, false},
    };
    for (const Case& c : cases) {
        const AccessibilityElement item = desktop.createElement(QStringLiteral("Docs"));
        desktop.setAttribute(item, QStringLiteral("AXRole"), c.role);
        // The call reports that it cannot complete, yet the action still reaches the desktop, like
        // a menu item that acts but is too busy to reply.
        runtime().failNext(runtime().identifierOf(item), c.action, kAXErrorCannotComplete, 1, true);
        if (c.roleReadFails)
            runtime().failNext(runtime().identifierOf(item), QStringLiteral("AXRole"), kAXErrorCannotComplete);
        EXPECT_EQ(mac.performAction(item, c.action), c.succeeds) << c.name;
        // Exactly one entry shows that the action took effect despite the error, and that the
        // backend did not try it a second time, which could choose a menu item twice.
        EXPECT_EQ(desktop.actionsOn(item), QStringList{c.action}) << c.name;
    }
}

TEST_F(MacAccessibilityTest, AHungApplicationCostsTheShortTimeoutPerCallAndLeavesThePermissionAlone)
{
    const AccessibilityElement item = desktop.createElement(QStringLiteral("Docs"));
    desktop.setAttribute(item, QStringLiteral("AXRole"), QStringLiteral("AXMenuItem"));
    // From here on calls to this element run into the time-out, until the hang is lifted further
    // down.
    runtime().setHung(runtime().identifierOf(item), true);

    EXPECT_FALSE(mac.copyAttributeValue(item, QStringLiteral("AXTitle")).has_value());
    EXPECT_FALSE(mac.setAttributeValue(item, QStringLiteral("AXSize"), Size{1, 1}));
    // The press fails, and so does the read of the role that would have excused it.
    EXPECT_FALSE(mac.performAction(item, press));
    // Four calls wait: the title read, the size write, the press and the role read after it. A
    // retry, or a further question to the hung element, would make it more and fail here. The
    // trust check comes later and is not part of this sum.
    EXPECT_DOUBLE_EQ(runtime().secondsWaited(), 4 * double(MacAccessibility::messagingTimeout));
    EXPECT_TRUE(desktop.actionsOn(item).isEmpty());
    // A time-out says nothing about the permission, so a hung application must not be reported as
    // a withdrawn one.
    EXPECT_TRUE(mac.isProcessTrusted());

    runtime().setHung(runtime().identifierOf(item), false);
    EXPECT_EQ(mac.copyAttributeValue(item, QStringLiteral("AXTitle")), AccessibilityValue(QStringLiteral("Docs")));
}

TEST_F(MacAccessibilityTest, OneShortMessagingTimeoutIsSetOnTheSystemWideElement)
{
    // The test makes no call of its own, so setting up the backend is enough to set the time-out,
    // once. On the system-wide element it applies to the whole process, which is why no element
    // needs its own.
    EXPECT_EQ(runtime().systemWideTimeouts(), QList<float>{1.0f});
    EXPECT_EQ(runtime().elementTimeoutCount(), 0);
}

TEST_F(MacAccessibilityTest, TheOptionsCheckPromptsOnlyWhenAsked)
{
    desktop.setTrusted(false);
    // With this set, a shown prompt grants trust. The first check must not show it and so stays at
    // no, and the second shows it once and comes back with yes.
    desktop.setPromptGrants(true);
    EXPECT_FALSE(mac.isProcessTrustedWithOptions(false));
    EXPECT_EQ(desktop.promptCount(), 0);
    EXPECT_TRUE(mac.isProcessTrustedWithOptions(true));
    EXPECT_EQ(desktop.promptCount(), 1);
}

TEST_F(MacAccessibilityTest, CallsFromSeveralThreadsAtOnceKeepTheCountsRight)
{
    const AccessibilityElement window = desktop.createWindow(QStringLiteral("Web Inspector"), {1, 2}, {3, 4});
    const AccessibilityElement application = desktop.createElement();
    desktop.setAttribute(application, QStringLiteral("AXWindows"), QList<AccessibilityElement>{window});
    std::vector<std::thread> workers;
    // The workers count wrong reads instead of asserting, and the one expectation is made on the
    // main thread after they have ended. The counter is atomic because all four may raise it at
    // once.
    std::atomic<int> wrongReads{0};
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([&] {
            for (int round = 0; round < 200; ++round) {
                // Four workers with 200 rounds each read the same two elements, so references to
                // shared objects are taken and dropped from several threads at once. A lost count
                // would free an element still in use or give a wrong read.
                const auto windows = mac.copyAttributeValue(application, QStringLiteral("AXWindows"));
                const auto size = mac.copyAttributeValue(window, QStringLiteral("AXSize"));
                // A list holding only the window and the window by itself both give one
                // identifier, so the two can be compared directly.
                if (!windows || identifiersOf(runtime(), *windows) != identifiersOf(runtime(), window) ||
                    size != AccessibilityValue(Size{3, 4}))
                    ++wrongReads;
            }
        });
    }
    // The workers refer to locals of this test, so they have to end before it returns.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(wrongReads.load(), 0);
}

// The fake runtime itself: a leaked Copy result and a missing retain are what the tests above rely on it to
// catch.
TEST(FakeMacRuntimeTest, CountsWhatIsAliveAndReportsAMissingRetain)
{
    FakeMacRuntime runtime;
    // The two are joined in both directions: the desktop gets its handles from the runtime, and
    // the runtime answers calls from the desktop. The runtime comes first because the handles the
    // desktop keeps depend on it to the end.
    FakeAccessibility desktop([&runtime](quint64 identifier) { return runtime.elementHandle(identifier); });
    runtime.answerFrom(&desktop);
    const AccessibilityElement parent = desktop.createElement();
    desktop.setChildren(parent, {desktop.createElement(QStringLiteral("child"))});
    // Taken after the elements are made, so only what the following lines create is counted
    // against it.
    const int before = runtime.liveObjects();

    CFOwned<CFStringRef> name = CFValueConversion::createString(QStringLiteral("AXChildren"));
    CFTypeRef children = nullptr;
    // By the Core Foundation naming rule a Copy function hands its caller a reference to release,
    // so the array in children belongs to this test from here on.
    ASSERT_EQ(AXUIElementCopyAttributeValue(static_cast<AXUIElementRef>(parent.object()), name.get(), &children),
              kAXErrorSuccess);
    EXPECT_EQ(runtime.liveObjects(), before + 3) << "the name, the array and its element";

    // Taking the array's item without a retain of its own: the handle outlives the array's reference.
    const auto item = static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(children), 0));
    {
        // adoptElement takes over a reference that the caller is supposed to own, but a Get
        // function gives none. The handle and the array therefore share a single reference to the
        // element, and releasing the array uses it up.
        const AccessibilityElement unretained = CFValueConversion::adoptElement(item);
        CFRelease(children);
        EXPECT_TRUE(runtime.faults().isEmpty());
    }
    // The fault is reported only now, at the end of the block, when the handle's destructor
    // releases an element that is already gone.
    EXPECT_EQ(runtime.faults().size(), 1) << runtime.faults().join(u'\n').toStdString();
    name.reset();
    EXPECT_EQ(runtime.liveObjects(), before);
}

TEST(FakeMacRuntimeTest, ALeakedCopyResultStaysAlive)
{
    FakeMacRuntime runtime;
    const int before = runtime.liveObjects();
    // release() gives up ownership without a CFRelease, so nothing will free this string on its
    // own and the live count stays one higher.
    const CFStringRef leaked = CFValueConversion::createString(QStringLiteral("kept")).release();
    EXPECT_EQ(runtime.liveObjects(), before + 1);
    CFRelease(leaked);
    EXPECT_EQ(runtime.liveObjects(), before);
    // One release more than the string has references. The fake runtime records it as a fault, so
    // a test can go on and check for it.
    CFRelease(leaked);
    EXPECT_EQ(runtime.faults().size(), 1) << "an extra release";
}

} // namespace
} // namespace sandlark
