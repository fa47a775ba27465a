#pragma once

#include <QString>

#include <optional>

namespace sandlark {

// Whether a control socket path is this user's alone. A socket (or its lock) that another user planted
// at the path, or a folder where another user could replace it, would let that user see and answer
// the commands; neither end of the socket uses such a path.
namespace SocketSafety {

// Why `path` is not safe to listen at or connect to, or none when it is (also when nothing is there
// yet). Always none where local sockets are not files (Windows named pipes).
std::optional<QString> problem(const QString& path);

} // namespace SocketSafety

} // namespace sandlark
