#pragma once

#include "app/AppIdentity.h"
#include "app/UpdateAlert.h"
#include "core/Async.h"
#include "platform/HttpClient.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <optional>

namespace sandlark {

// Fetches the vendor's update manifest, judges it against the running build and publishes the outcome
// as an alert. One instance for the process, UI thread only. A check never fails: every failure
// becomes a `failed` alert when all results are shown, and nothing otherwise.
class UpdateChecker final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
    Q_PROPERTY(std::optional<sandlark::UpdateAlert> presentedAlert READ presentedAlert NOTIFY presentedAlertChanged)

public:
    // Ends a request that receives nothing for this long.
    static constexpr std::chrono::milliseconds requestTimeout = std::chrono::seconds(12);
    // Ends a check that has not finished this long after it began, however steadily data arrives.
    static constexpr std::chrono::milliseconds checkDeadline = std::chrono::seconds(30);
    // A manifest is a few kilobytes: a larger answer is refused and its transfer ended.
    static constexpr qint64 maximumManifestSize = 1024 * 1024;

    // `timeout` is the request's idle timeout and `deadline` the whole check's; only tests pass others.
    UpdateChecker(QUrl manifestURL, HttpClient& session, const AppIdentity& identity,
                  std::chrono::milliseconds timeout = requestTimeout,
                  std::chrono::milliseconds deadline = checkDeadline, QObject* parent = nullptr);
    ~UpdateChecker() override;

    bool isChecking() const { return m_isChecking; }
    const std::optional<UpdateAlert>& presentedAlert() const { return m_presentedAlert; }
    // Called by the user interface when the alert is dismissed.
    void dismissAlert();

    const QUrl& manifestURL() const { return m_manifestURL; }
    bool hasPerformedAutomaticCheck() const { return m_hasPerformedAutomaticCheck; }
    // Turns hasPerformedAutomaticCheck on for the rest of the process.
    void markAutomaticCheckPerformed() { m_hasPerformedAutomaticCheck = true; }

    // Fetches and judges the manifest. While a check runs, a second call returns at once and changes
    // nothing. With `showAllResults` false only an available update is shown. The task must not
    // outlive the checker.
    Task<void> check(bool showAllResults);

    // Conveniences for the commands: run a check as a task owned by the checker.
    // The launch check: once per process (marks the automatic check performed); whether it started.
    bool startAutomaticCheck();
    // "Check for Updates…": shows every outcome.
    TaskHandle startManualCheck();

    // The running build as a number: the build text as a decimal integer (an optional sign
    // accepted), 0 when it is empty or not a number ("Local").
    static qint64 installedBuild(const QString& buildNumber);

Q_SIGNALS:
    void isCheckingChanged(bool isChecking);
    void presentedAlertChanged();

private:
    class CheckingFlag;

    std::optional<UpdateAlert> outcome(const HttpResponse& response, bool showAllResults) const;
    void setChecking(bool checking);
    void setPresentedAlert(std::optional<UpdateAlert> alert);

    QUrl m_manifestURL;
    HttpClient& m_session;
    const AppIdentity& m_identity;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_deadline;
    bool m_isChecking = false;
    std::optional<UpdateAlert> m_presentedAlert;
    bool m_hasPerformedAutomaticCheck = false;
    // Last: the checks it owns end before anything they use.
    TaskScope m_scope;
};

} // namespace sandlark
