/*
 * Follows InstanceLock through the lock file next to the socket path: who may hold it, what it
 * says about the holder and when it disappears. QLockFile serves as a second reader and as a rival
 * holder, which ties both the text in the file and the way of locking to what QLockFile
 * understands.
 */
#include "control/InstanceLock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

namespace sandlark {
namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    // Members are set up in this order and each path is built from the one before, so the order
    // must stay. Every test gets a new folder.
    QTemporaryDir folder;
    QString socket = folder.filePath(QStringLiteral("control"));
    QString lockPath = socket + QStringLiteral(".lock");
};

TEST_F(InstanceLockTest, OneHolderAtATimeWhichNamesItselfAndRemovesTheFileWhenItEnds)
{
    {
        InstanceLock first(socket);
        ASSERT_TRUE(first.tryLock());
        EXPECT_TRUE(first.tryLock()) << "held already";
        InstanceLock second(socket);
        EXPECT_FALSE(second.tryLock());

        qint64 pid = 0;
        QString host;
        QString application;
        ASSERT_TRUE(QLockFile(lockPath).getLockInfo(&pid, &host, &application)) << "read as QLockFile reads it";
        EXPECT_EQ(pid, QCoreApplication::applicationPid());
    }
    // The refused second lock is destroyed first and the holder after it; by then the file must be
    // gone.
    EXPECT_FALSE(QFile::exists(lockPath));
    InstanceLock next(socket);
    EXPECT_TRUE(next.tryLock());
}

TEST_F(InstanceLockTest, AFileLeftByAnInstanceThatEndedIsTakenOver)
{
    // What a crashed instance leaves: the file, without the lock that went with its process.
    QFile left(lockPath);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("999999\nsandlark\nsomewhere\n");
    left.close();

    InstanceLock lock(socket);
    ASSERT_TRUE(lock.tryLock());
    qint64 pid = 0;
    QString host;
    QString application;
    ASSERT_TRUE(QLockFile(lockPath).getLockInfo(&pid, &host, &application));
    EXPECT_EQ(pid, QCoreApplication::applicationPid()) << "the old text is replaced";
}

TEST_F(InstanceLockTest, AnInstanceHoldingTheLockTheQLockFileWayIsRespected)
{
    // An instance of before held the same file with QLockFile, which locks it with flock too.
    QLockFile older(lockPath);
    // A stale time of 0 keeps QLockFile from treating a lock as stale because of its age.
    older.setStaleLockTime(0);
    ASSERT_TRUE(older.tryLock(0));
    InstanceLock lock(socket);
    EXPECT_FALSE(lock.tryLock());
}

} // namespace
} // namespace sandlark
