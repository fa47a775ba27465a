#pragma once

#include "core/Async.h"
#include "platform/HttpClient.h"
#include "platform/qt/QtHttpClient.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace sandlark {

namespace reply_detail {

// Errors below the proxy range's end are the transport's own; the others (content, protocol, server)
// come with an HTTP answer, which is a response whatever its status.
inline bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

inline HttpResponse readResponse(QNetworkReply& reply, bool cancelledByTask) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    if (isTransportError(error) || (error != QNetworkReply::NoError && !status.isValid())) {
        // Qt reports its transfer timeout as a cancellation; nothing else here cancels but the task.
        if (error == QNetworkReply::OperationCanceledError && !cancelledByTask)
            throw HttpError(QtHttpClient::timedOutDescription());
        throw HttpError(reply.errorString());
    }
    return HttpResponse{status.isValid() ? status.toInt() : 0, reply.readAll()};
}

// What Qt keeps of a limited body before it stops reading from the connection.
inline constexpr qint64 readBufferSize = 64 * 1024;

inline bool isLessSafe(const QUrl& from, const QUrl& to) {
    return from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
}

} // namespace reply_detail

// Waits for one reply. It owns the reply (aborting it when destroyed early) and the connections to its
// signals, so a frame destroyed while waiting is never resumed. The `finished` signal only posts the
// resumption to the scheduler. The request's limits (deadline, body size, redirect check) end the
// transfer at once; the reason is kept and thrown when the frame resumes.
class QtReplyAwaiter {
public:
    QtReplyAwaiter(Scheduler& scheduler, QNetworkReply* reply, HttpRequestOptions options)
        : m_scheduler(scheduler), m_reply(reply), m_options(std::move(options)), m_address(reply->request().url())
    {
        m_connections.append(
            QObject::connect(reply, &QNetworkReply::redirected, [this](const QUrl& target) { checkRedirect(target); }));
        if (m_options.maximumBodySize) {
            // The body is taken out of the reply as it comes, and Qt's own buffer stays small: past it
            // Qt stops reading from the connection.
            reply->setReadBufferSize(reply_detail::readBufferSize);
            m_connections.append(QObject::connect(reply, &QNetworkReply::metaDataChanged, [this] { checkLength(); }));
            m_connections.append(QObject::connect(reply, &QNetworkReply::readyRead, [this] { takeBody(); }));
        }
        if (m_options.deadline) {
            m_deadline = m_scheduler.after(*m_options.deadline, [this] {
                failWith(std::make_exception_ptr(HttpError(QtHttpClient::timedOutDescription())));
            });
        }
    }
    QtReplyAwaiter(const QtReplyAwaiter&) = delete;
    QtReplyAwaiter& operator=(const QtReplyAwaiter&) = delete;
    ~QtReplyAwaiter() {
        unregister();
        // Guarded: the client (and with it the reply) may be gone before a frame it served.
        if (m_reply) {
            m_reply->disconnect();
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    bool await_ready() const noexcept { return m_reply->isFinished(); }

    template <typename Promise> bool await_suspend(std::coroutine_handle<Promise> caller) {
        m_cancellation = caller.promise().cancellation;
        if (m_cancellation->isCancelled()) {
            cancelReply();
            return false;
        }
        m_guard = std::make_shared<detail::ResumeGuard>(caller);
        std::weak_ptr<detail::ResumeGuard> weak = m_guard;
        Scheduler* scheduler = &m_scheduler;
        m_connections.append(QObject::connect(m_reply.get(), &QNetworkReply::finished, [scheduler, weak] {
            scheduler->post([weak] { detail::ResumeGuard::resume(weak); });
        }));
        m_callback = m_cancellation->addCallback([this] { cancelReply(); });
        return true;
    }

    HttpResponse await_resume() {
        unregister();
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (!m_reply)
            throw HttpError(QStringLiteral("The request was abandoned."));
        HttpResponse response = reply_detail::readResponse(*m_reply, m_cancelledByTask);
        if (m_options.maximumBodySize) {
            response.body.prepend(std::exchange(m_body, {}));
            if (response.body.size() > *m_options.maximumBodySize)
                failTooLarge();
            if (m_failure)
                std::rethrow_exception(m_failure);
        }
        return response;
    }

private:
    void checkRedirect(const QUrl& target)
    {
        // Judged against the hop it leaves (the reply's own address may already be the target's).
        const QUrl absolute = m_address.resolved(target);
        if (reply_detail::isLessSafe(m_address, absolute)) {
            failWith(std::make_exception_ptr(HttpError(QStringLiteral("Insecure redirect"))));
            return;
        }
        if (m_options.checkRedirect) {
            try {
                m_options.checkRedirect(absolute);
            } catch (const Error&) {
                failWith(std::current_exception());
                return;
            }
        }
        m_address = absolute;
        Q_EMIT m_reply->redirectAllowed();
    }

    // A body announced too large is not awaited.
    void checkLength()
    {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > *m_options.maximumBodySize)
            failTooLarge();
    }

    void takeBody()
    {
        if (m_failure)
            return;
        m_body += m_reply->readAll();
        if (m_body.size() > *m_options.maximumBodySize)
            failTooLarge();
    }

    void failTooLarge()
    {
        failWith(std::make_exception_ptr(HttpError(QtHttpClient::tooLargeDescription(*m_options.maximumBodySize))));
    }

    void failWith(std::exception_ptr failure)
    {
        if (m_failure || !m_reply)
            return;
        m_failure = std::move(failure);
        m_deadline = {};
        m_reply->abort();
    }

    void cancelReply()
    {
        m_cancelledByTask = true;
        m_reply->abort();
    }

    void unregister()
    {
        for (const QMetaObject::Connection& connection : std::exchange(m_connections, {}))
            QObject::disconnect(connection);
        m_deadline = {};
        if (m_callback && m_cancellation)
            m_cancellation->removeCallback(std::exchange(m_callback, 0));
        m_guard.reset();
    }

    Scheduler& m_scheduler;
    QPointer<QNetworkReply> m_reply;
    HttpRequestOptions m_options;
    // Where the request is now: the first address, then each redirect followed.
    QUrl m_address;
    std::shared_ptr<CancellationState> m_cancellation;
    std::shared_ptr<detail::ResumeGuard> m_guard;
    QList<QMetaObject::Connection> m_connections;
    TimerRegistration m_deadline;
    CancellationState::CallbackId m_callback = 0;
    std::exception_ptr m_failure;
    // What has been taken out of the reply so far (only for a body with a limit).
    QByteArray m_body;
    bool m_cancelledByTask = false;
};

} // namespace sandlark
