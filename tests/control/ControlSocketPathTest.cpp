/*
 * Checks on the real file system where ControlSocketPath::resolve puts the control socket for a
 * given environment, and how InstanceLock treats a lock file that another user owns. Both tests
 * rest on POSIX modes and owners, so they are built on Unix only. The folder checks read
 * permission bits back from disk through modeOf, so a right path in a folder with the wrong mode
 * still fails.
 */
#include "control/ControlSocketPath.h"
#include "control/InstanceLock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sandlark {
namespace {

#ifdef Q_OS_UNIX
mode_t modeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// The runtime folder is used only when it is this user's alone; otherwise the socket goes to a private
// folder of the user's own, never to a folder others share.
TEST(ControlSocketPathTest, UsesTheRuntimeFolderOnlyWhenItIsPrivateAndOtherwiseAFolderOfTheUsersOwn)
{
    // Test mode moves QStandardPaths to locations kept for tests, so the user's real cache folder
    // is not touched. It has to be on before the fallback is worked out here and before resolve
    // runs, or the two could disagree.
    QStandardPaths::setTestModeEnabled(true);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString fallback = QDir(cache).filePath(QStringLiteral("sandlark/sandlark-control"));
    const QTemporaryDir root;
    const QString privateFolder = root.filePath(QStringLiteral("private"));
    const QString openFolder = root.filePath(QStringLiteral("open"));
    for (const QString& folder : {privateFolder, openFolder})
        ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    // The umask can take bits from the mode given to mkdir, so chmod sets it exactly. The sticky
    // bit does not make this folder private enough: its case expects the fallback.
    ASSERT_EQ(::chmod(QFile::encodeName(openFolder).constData(), 01777), 0);
    const struct {
        const char* name;
        QString runtime;
        QString socket;
    } cases[] = {
        {"a private runtime folder", privateFolder, privateFolder + QStringLiteral("/sandlark-control")},
        {"no runtime folder", QString(), fallback},
        {"a runtime folder others share", openFolder, fallback},
        {"a runtime folder that is missing", root.filePath(QStringLiteral("missing")), fallback},
        {"a relative runtime folder", QStringLiteral("private"), fallback},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        // A null runtime leaves the variable out of the environment altogether, which is not the
        // same as setting it to an empty text.
        if (!c.runtime.isNull())
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), c.runtime);
        const QString socket = ControlSocketPath::resolve(environment);
        EXPECT_EQ(socket, c.socket) << c.name;
        // Only a fallback inside the temporary folder fails here. The private runtime folder may
        // well lie there, since QTemporaryDir made it.
        EXPECT_FALSE(socket.startsWith(QDir::tempPath() + QLatin1Char('/')) && c.socket == fallback) << c.name;
        // 077 keeps the bits of group and others: 0700 gives 0, 0755 would give 055. The stat in
        // modeOf also needs the folder to exist once resolve has returned.
        EXPECT_EQ(modeOf(QFileInfo(socket).absolutePath()) & 077, 0u) << c.name;
    }

    // A private folder opened up by mistake is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(fallback).absolutePath()).constData(), 0755), 0);
    EXPECT_EQ(ControlSocketPath::resolve(QProcessEnvironment()), fallback);
    EXPECT_EQ(modeOf(QFileInfo(fallback).absolutePath()), 0700u);
}

TEST(ControlSocketPathTest, ALockFileOfAnotherUserIsReportedAsSuchAndNeverTaken)
{
    const QTemporaryDir root;
    const QString socket = root.filePath(QStringLiteral("control"));
    {
        // This lock goes away at the end of the block, before another file is planted at the same
        // path.
        InstanceLock mine(socket);
        EXPECT_EQ(mine.problem(), std::nullopt);
        EXPECT_TRUE(mine.tryLock());
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a file to another user needs root";
    const QString lock = socket + QStringLiteral(".lock");
    QFile planted(lock);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("1\nsomething\nelsewhere\n");
    planted.close();
    // 65534: "nobody" on most systems; any other user will do.
    ASSERT_EQ(::lchown(QFile::encodeName(lock).constData(), 65534, 65534), 0);

    InstanceLock refused(socket);
    EXPECT_EQ(refused.problem(), QStringLiteral("%1 is owned by another user: remove it or set XDG_RUNTIME_DIR.").arg(lock));
    EXPECT_FALSE(refused.tryLock());
    // lstat looks at the entry itself and would not follow a link, just as lchown above changes
    // the entry itself.
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u) << "the other user's lock is left alone";
}
#endif

} // namespace
} // namespace sandlark
