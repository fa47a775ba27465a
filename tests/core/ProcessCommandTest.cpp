/*
 * Pins down how a command turns into display text and when two commands are equal. Both sides are
 * built from a local path and an argument list, so the tests cover joining, order and empty
 * arguments without starting a process.
 */
#include "core/ProcessCommand.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;

namespace {
ProcessCommand command(const char* path, QStringList arguments) {
    // fromLocalFile takes the text as a plain path, so the # and %20 used below stay part of the
    // file name instead of becoming a fragment or an escape.
    return ProcessCommand(QUrl::fromLocalFile(QString::fromUtf8(path)), std::move(arguments));
}
} // namespace

TEST(ProcessCommand, DisplayStringJoinsPathAndArgumentsWithSingleSpacesUnquoted) {
    EXPECT_EQ(command("/usr/bin/open", {"-a", "Simulator"}).displayString(), "/usr/bin/open -a Simulator");
    EXPECT_EQ(command("/usr/bin/xcrun", {"simctl", "list", "-j", "devices", "available"}).displayString(),
              "/usr/bin/xcrun simctl list -j devices available");
    EXPECT_EQ(command("/usr/bin/xcrun", {"simctl", "openurl", "A B", "http://x/?q=a b"}).displayString(),
              "/usr/bin/xcrun simctl openurl A B http://x/?q=a b");
    EXPECT_EQ(command("/bin/true", {}).displayString(), "/bin/true");
    // The empty argument keeps its separator, hence two spaces before x.
    EXPECT_EQ(command("/opt/My Tools/run#1%20", {"", "x"}).displayString(), "/opt/My Tools/run#1%20  x");
}

TEST(ProcessCommand, EqualOnlyWithTheSameLocationAndTheSameArgumentsInOrder) {
    EXPECT_EQ(command("/usr/bin/open", {"-a", "Simulator"}), command("/usr/bin/open", {"-a", "Simulator"}));
    EXPECT_NE(command("/usr/bin/open", {"-a", "Simulator"}), command("/usr/bin/open", {"Simulator", "-a"}));
    EXPECT_NE(command("/usr/bin/open", {"-a", "Simulator"}), command("/usr/local/bin/open", {"-a", "Simulator"}));
    EXPECT_NE(command("/usr/bin/open", {"-a"}), command("/usr/bin/open", {"-a", ""}));
}
