#pragma once

#include "platform/ServerProbe.h"

#include <memory>

class QNetworkAccessManager;

namespace sandlark {

// A HEAD request through Qt's network access, with no cache, no redirect followed and no certificate check:
// a development server's own certificate is not trusted on this machine, and the request sends nothing and
// keeps nothing but whether it was answered.
class QtServerProbe final : public ServerProbe {
public:
    explicit QtServerProbe(Scheduler& scheduler);
    ~QtServerProbe() override;

    Task<bool> answers(QUrl address, std::chrono::milliseconds timeout) override;

private:
    QNetworkAccessManager& manager();

    Scheduler& m_scheduler;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace sandlark
