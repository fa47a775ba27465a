/*
 * Checks when SocketSafety::problem objects to a socket path, first because of the mode of the
 * folder around it and then because of the owner of what is already there. No problem is reported
 * as nullopt, otherwise the text names the path at fault.
 */
#include "control/SocketSafety.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sandlark {
namespace {

#ifdef Q_OS_UNIX
TEST(SocketSafetyTest, RefusesAFolderOthersCanChangeUnlessItIsSticky)
{
    struct Case {
        mode_t mode;
        bool safe;
    };
    // Write access for group or others is what counts: 0755 lets others read and passes, 0770 and
    // 0702 each let someone else write and fail. 01777 passes through its sticky bit.
    const Case cases[] = {
        {0700, true}, {0755, true}, {01777, true}, {0777, false}, {0770, false}, {0702, false},
    };
    const QTemporaryDir root;
    for (const Case& testCase : cases) {
        // The octal mode names the folder, so each case has its own, such as "1777" for 01777.
        const QString folder = root.filePath(QString::number(testCase.mode, 8));
        ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
        // The umask would strip write bits from mkdir's mode, and the unsafe cases would then pass
        // unnoticed.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), testCase.mode), 0);
        const std::optional<QString> problem = SocketSafety::problem(folder + QStringLiteral("/control"));
        EXPECT_EQ(!problem.has_value(), testCase.safe) << std::oct << testCase.mode;
        if (problem) {
            EXPECT_EQ(*problem, QStringLiteral("Other users can change the folder %1.").arg(folder));
        }
    }
}

TEST(SocketSafetyTest, RefusesAPathThatBelongsToAnotherUser)
{
    const QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("control"));
    EXPECT_EQ(SocketSafety::problem(path), std::nullopt) << "nothing there yet";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(SocketSafety::problem(path), std::nullopt) << "this user's own";
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a file to another user needs root";
    // 65534: "nobody" on most systems; any other user will do.
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    EXPECT_EQ(SocketSafety::problem(path), QStringLiteral("%1 is owned by another user: remove it or set XDG_RUNTIME_DIR.").arg(path));
}
#endif

} // namespace
} // namespace sandlark
