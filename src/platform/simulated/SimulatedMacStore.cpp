#include "platform/simulated/SimulatedMacStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sandlark {

namespace {

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// An exclusive advisory lock on a file beside the state. flock waits without polling and the system
// releases it when a holder dies, so a crashed run never leaves a stale lock behind.
class FileLock {
public:
    explicit FileLock(const QString& path)
    {
        m_descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_descriptor < 0)
            fail(path);
        int result = 0;
        do {
            result = ::flock(m_descriptor, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(m_descriptor);
            fail(path);
        }
    }
    ~FileLock()
    {
        ::flock(m_descriptor, LOCK_UN);
        ::close(m_descriptor);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    [[noreturn]] static void fail(const QString& path)
    {
        throw SimulatedStateError(
            QStringLiteral("The simulated Mac's state lock %1 cannot be taken: %2").arg(path, systemReason()));
    }
    int m_descriptor = -1;
};

class Descriptor {
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor() { ::close(m_descriptor); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

[[noreturn]] void failUnreadable(const QString& path, const QString& reason)
{
    throw SimulatedStateError(QStringLiteral("The simulated Mac's state file %1 cannot be read: %2").arg(path, reason));
}

// The whole file, or none when there is no file. Only a regular file of bounded size is read: the open
// never waits (a FIFO without a writer would block it) and nothing is read before the type is known.
std::optional<QByteArray> readStateFile(const QString& path, struct stat& info)
{
    const int opened = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        failUnreadable(path, systemReason());
    }
    const Descriptor file(opened);
    if (::fstat(file.get(), &info) != 0)
        failUnreadable(path, systemReason());
    if (!S_ISREG(info.st_mode))
        failUnreadable(path, QStringLiteral("it is not a regular file."));
    if (info.st_size > SimulatedMacStore::maximumFileBytes)
        failUnreadable(path, QStringLiteral("it is larger than %1 bytes.").arg(SimulatedMacStore::maximumFileBytes));

    QByteArray contents(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype length = 0;
    for (;;) {
        const ssize_t count = ::read(file.get(), contents.data() + length, size_t(contents.size() - length));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            failUnreadable(path, systemReason());
        if (count == 0)
            break;
        length += count;
        if (length == contents.size()) {
            // The file grew while being read: read on, still within the bound.
            if (contents.size() > SimulatedMacStore::maximumFileBytes)
                failUnreadable(path,
                               QStringLiteral("it is larger than %1 bytes.").arg(SimulatedMacStore::maximumFileBytes));
            contents.resize(std::min<qsizetype>(contents.size() * 2, SimulatedMacStore::maximumFileBytes + 1));
        }
    }
    contents.truncate(length);
    return contents;
}

// File systems keep change times at a clock tick's granularity (a few milliseconds at most): two changes
// closer together than this may show the same times.
constexpr qint64 changeTimeGranularityNs = 20'000'000;

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

qint64 realTimeNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

// When the next boot under way ends; the largest time when none is.
qint64 nextBootEndMs(const SimulatedMacState& state)
{
    qint64 next = std::numeric_limits<qint64>::max();
    for (const SimulatedDevice& device : state.devices)
        if (device.state == QLatin1String("Booting"))
            next = std::min(next, device.bootCompletesAtMs);
    return next;
}

} // namespace

SimulatedMacStore::SimulatedMacStore(QString path) : m_path(std::move(path)) {}

qint64 SimulatedMacStore::nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

SimulatedMacState SimulatedMacStore::read() const
{
    return *current();
}

std::shared_ptr<const SimulatedMacState> SimulatedMacStore::current() const
{
    if (m_path.isEmpty())
        throw SimulatedStateError(QStringLiteral("No state file is set for the simulated Mac."));
    // Without the lock: every write replaces the whole file at once, so a reader sees one whole state, and
    // it never waits for a tool that holds the lock through its work.
    return readUnlocked();
}

void SimulatedMacStore::write(const SimulatedMacState& state)
{
    withLock([&] { writeUnlocked(state); });
}

QString SimulatedMacStore::lockPath() const
{
    return m_path + QStringLiteral(".lock");
}

void SimulatedMacStore::withLock(const std::function<void()>& work) const
{
    if (m_path.isEmpty())
        throw SimulatedStateError(QStringLiteral("No state file is set for the simulated Mac."));
    const FileLock lock(lockPath());
    work();
}

SimulatedMacStore::Cache::~Cache()
{
    if (lockDescriptor >= 0)
        ::close(lockDescriptor);
}

std::optional<quint64> SimulatedMacStore::changeCount() const
{
    int descriptor = -1;
    {
        const std::lock_guard<std::mutex> guard(m_cache->mutex);
        if (m_cache->lockDescriptor < 0) {
            // The lock file is never removed while its state is in use: once open it stays the one to read.
            m_cache->lockDescriptor =
                ::open(QFile::encodeName(lockPath()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (m_cache->lockDescriptor < 0)
                return errno == ENOENT ? std::optional<quint64>(0) : std::nullopt;
        }
        descriptor = m_cache->lockDescriptor;
    }
    quint64 count = 0;
    const ssize_t length = ::pread(descriptor, &count, sizeof count, 0);
    if (length == 0)
        return 0;
    if (length != ssize_t(sizeof count))
        return std::nullopt;
    return count;
}

std::optional<quint64> SimulatedMacStore::countWrite() const
{
    const int opened = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CLOEXEC);
    if (opened < 0)
        return std::nullopt;
    const Descriptor file(opened);
    quint64 count = 0;
    const ssize_t length = ::pread(file.get(), &count, sizeof count, 0);
    if (length != 0 && length != ssize_t(sizeof count))
        return std::nullopt;
    ++count;
    if (::pwrite(file.get(), &count, sizeof count, 0) != ssize_t(sizeof count))
        return std::nullopt;
    return count;
}

SimulatedMacStore::FileVersion SimulatedMacStore::versionOf(const struct stat& info)
{
    return {true,
            quint64(info.st_dev),
            quint64(info.st_ino),
            qint64(info.st_size),
            nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

std::optional<SimulatedMacStore::FileVersion> SimulatedMacStore::versionNow() const
{
    struct stat info {};
    if (::stat(QFile::encodeName(m_path).constData(), &info) != 0)
        return errno == ENOENT ? std::optional<FileVersion>(FileVersion{}) : std::nullopt;
    return versionOf(info);
}

std::shared_ptr<const SimulatedMacState> SimulatedMacStore::readUnlocked() const
{
    // Taken before anything of the file is looked at: a change after it shows a change time past it.
    const qint64 readStartNs = realTimeNs();
    if (const std::optional<FileVersion> version = versionNow()) {
        std::unique_lock<std::mutex> guard(m_cache->mutex);
        if (m_cache->filled && m_cache->version == *version) {
            if (m_cache->versionVouches)
                return settledLocked();
            if (m_cache->countVouches) {
                const quint64 count = m_cache->changeCount;
                guard.unlock();
                const bool countStays = changeCount() == count;
                guard.lock();
                if (countStays && m_cache->countVouches && m_cache->changeCount == count &&
                    m_cache->version == *version) {
                    // The contents are known: once the change time is old enough the version alone vouches.
                    m_cache->versionVouches = version->changedNs < readStartNs - changeTimeGranularityNs;
                    return settledLocked();
                }
            }
        }
    }
    const std::optional<quint64> countBefore = changeCount();
    struct stat info {};
    const std::optional<QByteArray> contents = readStateFile(m_path, info);
    if (contents && contents->trimmed().isEmpty())
        throw SimulatedStateError(QStringLiteral("The simulated Mac's state file %1 is empty.").arg(m_path));
    return remember(contents ? versionOf(info) : FileVersion{}, readStartNs, contents, countBefore, changeCount());
}

std::shared_ptr<const SimulatedMacState> SimulatedMacStore::remember(const FileVersion& version, qint64 readStartNs,
                                                                     const std::optional<QByteArray>& contents,
                                                                     std::optional<quint64> countBefore,
                                                                     std::optional<quint64> countAfter) const
{
    // A change time older than the granularity before this read vouches for the contents from now on: any
    // later change shows another one.
    const bool vouches = !version.exists || version.changedNs < readStartNs - changeTimeGranularityNs;
    // A count that moved since the version before, and not during the read, tells a store's write: a store
    // counts its write once the file is in place, so the file read is that write's or a later one. A count
    // that never moves (a file only ever written by hand) vouches for nothing.
    bool counted = false;
    const auto noteVersion = [&] {
        m_cache->version = version;
        m_cache->versionVouches = vouches;
        m_cache->countVouches = counted;
        if (countAfter)
            m_cache->changeCount = *countAfter;
    };
    {
        const std::lock_guard<std::mutex> guard(m_cache->mutex);
        counted = m_cache->filled && countBefore && countBefore == countAfter && *countBefore != m_cache->changeCount;
        if (m_cache->filled && m_cache->contents == contents) {
            noteVersion();
            return settledLocked();
        }
    }
    SimulatedMacState state = SimulatedMacState::defaults();
    if (contents) {
        try {
            state = SimulatedMacState::fromJson(*contents);
        } catch (const SimulatedStateError& error) {
            throw SimulatedStateError(QStringLiteral("%1 (state file %2)").arg(error.description(), m_path));
        }
    }
    const std::lock_guard<std::mutex> guard(m_cache->mutex);
    noteVersion();
    m_cache->filled = true;
    m_cache->contents = contents;
    m_cache->state = std::move(state);
    m_cache->settled.reset();
    return settledLocked();
}

std::shared_ptr<const SimulatedMacState> SimulatedMacStore::settledLocked() const
{
    const qint64 now = nowMs();
    if (!m_cache->settled || now >= m_cache->settledUntilMs) {
        auto settled = std::make_shared<SimulatedMacState>(m_cache->state);
        settled->settle(now);
        m_cache->settledUntilMs = nextBootEndMs(*settled);
        m_cache->settled = std::move(settled);
    }
    return m_cache->settled;
}

void SimulatedMacStore::writeUnlocked(const SimulatedMacState& state) const
{
    const auto fail = [this](const QString& reason) {
        throw SimulatedStateError(
            QStringLiteral("The simulated Mac's state file %1 cannot be written: %2").arg(m_path, reason));
    };
    // Written beside the file and renamed over it: readers see the old state or the new one, never a part.
    QTemporaryFile file(m_path + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(true);
    if (!file.open())
        fail(file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    const QByteArray json = state.toJson();
    if (file.write(json) != json.size() || !file.flush())
        fail(file.errorString());
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(m_path).constData()) != 0)
        fail(systemReason());
    file.setAutoRemove(false);
    const std::optional<quint64> count = countWrite();
    // What was written is what the next read finds (until another process changes it): kept parsed. Its
    // change time is too recent to vouch for it yet; the write's count does, while it stays.
    const std::lock_guard<std::mutex> guard(m_cache->mutex);
    const bool same = m_cache->filled && m_cache->contents == json;
    m_cache->filled = true;
    m_cache->version = versionNow().value_or(FileVersion{});
    m_cache->versionVouches = false;
    m_cache->countVouches = count.has_value();
    m_cache->changeCount = count.value_or(0);
    if (same)
        return;
    m_cache->contents = json;
    m_cache->state = state;
    m_cache->settled.reset();
}

} // namespace sandlark
