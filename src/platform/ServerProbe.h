#pragma once

#include "core/Async.h"

#include <QUrl>

#include <chrono>

namespace sandlark {

// Asks whether a web server answers at an address: one request, nothing of the answer kept. Any HTTP
// answer counts, an error status or a redirect included; no connection, a connection that closes without an
// answer and the timeout do not. Never fails; a cancelled task ends the request and gets false.
class ServerProbe {
public:
    virtual ~ServerProbe() = default;
    virtual Task<bool> answers(QUrl address, std::chrono::milliseconds timeout) = 0;
};

} // namespace sandlark
