#pragma once

#include <QString>

namespace sandlark::testing {

// Why the file is not a finished recording (an ISO media file whose top-level boxes fill it exactly, with
// an "ftyp" first, a sized "mdat" and a "moov" holding a movie header); empty when it is one.
QString recordingProblem(const QString& path);

} // namespace sandlark::testing
