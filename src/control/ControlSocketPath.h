#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace sandlark {

namespace ControlSocketPath {

// Names another socket (tests, a second installation side by side).
inline constexpr auto variable = "SANDLARK_CONTROL_SOCKET";

// The control socket of this user: the variable's value when set, otherwise "sandlark-control" in the
// user's runtime folder (XDG_RUNTIME_DIR) when that is a folder only the user can enter, otherwise in a
// private folder (0700) "sandlark" in the user's cache folder, made when missing. Never a folder shared
// with other users such as /tmp. Needs no application object.
QString resolve(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace ControlSocketPath

} // namespace sandlark
