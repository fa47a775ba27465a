/*
 * Checks that the mkcert folder is taken from the command's output only when it succeeds and
 * prints exactly one line, using a scripted runner in place of a real process.
 */
#include "app/MkcertAuthority.h"

#include "support/QtPrinting.h"
#include "support/RunSync.h"
#include "support/ScriptedCommandRunner.h"

#include <gtest/gtest.h>

using namespace sandlark;
using sandlark::testing::runSync;
using sandlark::testing::ScriptedCommandRunner;

TEST(MkcertAuthority, AsksMkcertForItsFolderWithoutAShell)
{
    const QString program = QStringLiteral("/opt/homebrew/bin/mkcert");
    const struct {
        const char* name;
        ProcessResult answer;
        // The trailing newline is dropped but spaces inside the path stay; nullopt means no usable
        // answer.
        std::optional<QString> folder;
    } cases[] = {
        {"a folder", {0, "/Users/me/Library/Application Support/mkcert\n", {}},
         QStringLiteral("/Users/me/Library/Application Support/mkcert")},
        {"a failure", {1, {}, "ERROR"}, std::nullopt},
        {"nothing printed", {0, "\n", {}}, std::nullopt},
        {"several lines", {0, "/a\n/b\n", {}}, std::nullopt},
    };
    for (const auto& c : cases) {
        // A new runner for each case keeps the recorded commands down to that case's single call.
        ManualScheduler scheduler;
        ScriptedCommandRunner runner;
        runner.willReturn(c.answer);
        EXPECT_EQ(runSync(scheduler, MkcertAuthority::folder(runner, program)), c.folder) << c.name;
        EXPECT_EQ(runner.commands(),
                  QList<ProcessCommand>{ProcessCommand(QUrl::fromLocalFile(program), {QStringLiteral("-CAROOT")})})
            << c.name;
    }
}
