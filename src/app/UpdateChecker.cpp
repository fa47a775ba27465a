/*
 * Runs update checks and publishes their outcome. Both start functions spawn check(), which
 * validates the address, fetches the manifest, lets outcome() judge the answer and hands any alert
 * to setPresentedAlert(). Failures travel as exceptions up to the single handler in check(), where
 * showAllResults decides whether the user hears of them.
 */
#include "app/UpdateChecker.h"

#include "app/UpdateEndpoint.h"
#include "core/Updates.h"

#include <QRegularExpression>

namespace sandlark {

namespace {

// The answer was not the manifest (a status other than 200, or not HTTP at all).
class UpdateCheckError : public Error {
public:
    enum class Kind { serverUnavailable };

    explicit UpdateCheckError(Kind kind) : m_kind(kind) {}
    QString description() const override {
        switch (m_kind) {
        case Kind::serverUnavailable:
            break;
        }
        return QStringLiteral("The update information is not available yet. Please try again later.");
    }

private:
    Kind m_kind;
};

} // namespace

// Holds isChecking true for as long as it lives, including when the check's frame is destroyed early.
class UpdateChecker::CheckingFlag {
public:
    // Both ends go through setChecking(), so observers are signalled at the start and the end. The
    // flag is released after check() has set its alert, so presentedAlertChanged arrives while
    // isChecking is still true.
    explicit CheckingFlag(UpdateChecker& checker) : m_checker(checker) { m_checker.setChecking(true); }
    CheckingFlag(const CheckingFlag&) = delete;
    CheckingFlag& operator=(const CheckingFlag&) = delete;
    ~CheckingFlag() { m_checker.setChecking(false); }

private:
    UpdateChecker& m_checker;
};

UpdateChecker::UpdateChecker(QUrl manifestURL, HttpClient& session, const AppIdentity& identity,
                             std::chrono::milliseconds timeout, std::chrono::milliseconds deadline, QObject* parent)
    : QObject(parent), m_manifestURL(std::move(manifestURL)), m_session(session), m_identity(identity),
      m_timeout(timeout), m_deadline(deadline) {}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::dismissAlert() {
    setPresentedAlert(std::nullopt);
}

qint64 UpdateChecker::installedBuild(const QString& buildNumber) {
    // The pattern is stricter than toLongLong(), which would accept surrounding spaces. "+27"
    // gives 27, while " 27" and "27a" give 0, as does a number too large for 64 bits.
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!decimal.match(buildNumber).hasMatch())
        return 0;
    bool ok = false;
    const qint64 build = buildNumber.toLongLong(&ok, 10);
    return ok ? build : 0;
}

Task<void> UpdateChecker::check(bool showAllResults) {
    // Nothing suspends between this test and the flag below, so two checks on the UI thread cannot
    // both pass. A second flag would also clear isChecking while the first check is still running.
    if (m_isChecking)
        co_return;
    const CheckingFlag checking(*this);
    std::optional<UpdateAlert> alert;
    try {
        // Validation sits inside the try block, so a refused address ends as a failed alert like
        // any other error, and no request is sent.
        UpdateEndpoint::validate(m_manifestURL);
        HttpRequestOptions options(m_timeout);
        options.deadline = m_deadline;
        options.maximumBodySize = maximumManifestSize;
        // Every hop is held to the rule of the configured address: plain HTTP only on loopback.
        options.checkRedirect = UpdateEndpoint::validate;
        const HttpResponse response = co_await m_session.get(m_manifestURL, std::move(options));
        alert = outcome(response, showAllResults);
    } catch (const Error& error) {
        if (showAllResults)
            alert = UpdateAlert::failed(error.description());
    }
    // A check with nothing to show leaves an earlier alert in place instead of clearing it.
    if (alert)
        setPresentedAlert(std::move(alert));
}

std::optional<UpdateAlert> UpdateChecker::outcome(const HttpResponse& response, bool showAllResults) const {
    if (response.statusCode != 200)
        throw UpdateCheckError(UpdateCheckError::Kind::serverUnavailable);
    const UpdateManifest manifest = decodeUpdateManifest(response.body);
    const UpdateDecision decision = UpdateEvaluator::decision(manifest, installedBuild(m_identity.buildNumber()));
    // An available update is returned whatever showAllResults says; the flag matters only for the
    // up-to-date answer.
    if (decision.kind() == UpdateDecision::Kind::updateAvailable)
        return UpdateAlert::available(*decision.manifest());
    if (showAllResults)
        return UpdateAlert::upToDate();
    return std::nullopt;
}

bool UpdateChecker::startAutomaticCheck() {
    if (m_hasPerformedAutomaticCheck)
        return false;
    // Marked before the check runs, so a launch check that fails is not repeated.
    markAutomaticCheckPerformed();
    m_scope.spawn(check(false));
    return true;
}

TaskHandle UpdateChecker::startManualCheck() {
    return m_scope.spawn(check(true));
}

void UpdateChecker::setChecking(bool checking) {
    if (m_isChecking == checking)
        return;
    m_isChecking = checking;
    Q_EMIT isCheckingChanged(checking);
}

void UpdateChecker::setPresentedAlert(std::optional<UpdateAlert> alert) {
    // An outcome equal to the alert already presented sends no signal. After dismissAlert() the
    // same outcome counts as a change again.
    if (m_presentedAlert == alert)
        return;
    m_presentedAlert = std::move(alert);
    Q_EMIT presentedAlertChanged();
}

} // namespace sandlark
