#pragma once

#include "core/Async.h"
#include "core/CommandRunning.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace sandlark {

// mkcert's local certificate authority: the folder that `mkcert -CAROOT` names holds its rootCA.pem.
namespace MkcertAuthority {

// Where mkcert is installed: on the search path, else where Homebrew puts it (an application started from the
// Dock does not get the shell's search path). None when it is not installed.
std::optional<QString> findProgram(const QStringList& extraFolders = {QStringLiteral("/opt/homebrew/bin"),
                                                                      QStringLiteral("/usr/local/bin")});

// Runs `mkcert -CAROOT` (an argument list, no shell) and gives the folder it prints; none when it fails.
Task<std::optional<QString>> folder(CommandRunning& runner, QString mkcertPath);

} // namespace MkcertAuthority

} // namespace sandlark
