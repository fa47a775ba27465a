/*
 * Writes a movie file that grows frame by frame until SIGINT arrives, then completes it. The
 * signal handler only sets a flag shared with the recording loop, and the loop does the closing
 * work itself: it goes back to fill in the size of the media box and appends the movie header. The
 * handler has to be installed before the recording starts. Nothing clears the flag, so after an
 * interrupt a further recording in the same process would end without a frame.
 */
#include "SimulatedRecording.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <csignal>

namespace sandlark {

namespace {

std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) {
    interrupted = true;
}

// The length counts its own 8-byte header: the 100-byte payload of the movie header gives a box of
// 108 bytes.
QByteArray box(const char* type, const QByteArray& payload) {
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(quint32(8 + payload.size()), bytes.data());
    return bytes + QByteArray(type, 4) + payload;
}

QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

// The movie header (version 0): times in milliseconds.
QByteArray movieHeader(quint32 durationMs) {
    QByteArray payload;
    payload += bigEndian32(0); // version and flags
    payload += bigEndian32(0); // creation time
    payload += bigEndian32(0); // modification time
    payload += bigEndian32(1000);
    payload += bigEndian32(durationMs);
    payload += bigEndian32(0x00010000);                  // rate 1.0
    payload += QByteArray("\x01\x00", 2);               // volume 1.0
    payload += QByteArray(10, '\0');                     // reserved
    // The identity matrix, in 16.16 fixed point except for the last value, which is 2.30.
    const quint32 matrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
    for (quint32 value : matrix)
        payload += bigEndian32(value);
    payload += QByteArray(24, '\0'); // pre-defined
    payload += bigEndian32(2);       // next track
    return box("mvhd", payload);
}

} // namespace

void SimulatedRecording::prepare() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

QString SimulatedRecording::record(const QString& path, int frameIntervalMs, const std::function<void()>& started) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    const QByteArray fileType = box("ftyp", QByteArray("isom\0\0\x02\0isommp41", 16));
    // Size 0: the box runs to the end of the file, as it does while the recording goes on.
    const QByteArray openMediaHeader = bigEndian32(0) + QByteArray("mdat", 4);
    if (file.write(fileType + openMediaHeader) < 0 || !file.flush())
        return file.errorString();

    QElapsedTimer elapsed;
    elapsed.start();
    quint32 frame = 0;
    while (!interrupted) {
        // A frame is its number's low byte repeated 512 times, with the first four bytes then
        // replaced by the whole number, big-endian.
        QByteArray data(512, char(frame & 0xff));
        qToBigEndian<quint32>(frame++, data.data());
        // Flushed at each frame, so that the file is seen to grow from outside.
        if (file.write(data) < 0 || !file.flush())
            return file.errorString();
        // The number has already been raised, so 1 means that the first frame has been written and
        // flushed.
        if (frame == 1)
            started();
        QThread::msleep(static_cast<unsigned long>(frameIntervalMs));
    }
    // The size includes the 8-byte box header: three frames give 8 + 3 * 512 = 1544. After the
    // size is filled in, the position must return to the end, or the movie header would overwrite
    // frames.
    const qint64 mediaSize = file.size() - fileType.size();
    if (!file.seek(fileType.size()) || file.write(bigEndian32(quint32(mediaSize))) < 0 || !file.seek(file.size()))
        return file.errorString();
    if (file.write(box("moov", movieHeader(quint32(elapsed.elapsed())))) < 0 || !file.flush())
        return file.errorString();
    // The error is read after closing, so that a failure while closing is reported too.
    file.close();
    return file.error() == QFile::NoError ? QString() : file.errorString();
}

} // namespace sandlark
