#pragma once

#include <QString>

#include <functional>

namespace sandlark {

// A recording as `simctl io … recordVideo` makes one: the file is created at once and grows while the
// recording runs; an interrupt (SIGINT) ends it properly, with the file's closing part written. A program
// ended any other way leaves a file without it, which players refuse, as with the real tool.
//
// The file is an ISO media file in outline: an "ftyp" box, an "mdat" box holding the frames (its size written
// when the recording ends), and a "moov" box with a movie header giving the duration.
class SimulatedRecording {
public:
    // Installs the interrupt handler; call before the file exists, so that an interrupt never finds the
    // file without a way to end it.
    static void prepare();

    // Records into `path` until interrupted; a frame every `frameIntervalMs`. `started` is called once the
    // file holds its first frame. Empty on success, else why the file could not be written.
    static QString record(const QString& path, int frameIntervalMs, const std::function<void()>& started);
};

} // namespace sandlark
