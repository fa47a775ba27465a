// The coordinator's local development steps: the wait for a server on this machine, the development
// certificates, the location permission reset and the restart of Safari that the recovery offers.
#include "app/WorkspaceCoordinator.h"

#include "app/ServerWait.h"
#include "app/WorkspaceAutomationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace sandlark {

namespace {

// Plural is formed by adding "s", so the word passed in must take one: 1 gives "1 development
// certificate", while 0 and 3 give "0 development certificates" and "3 development certificates".
QString deviceCount(qsizetype count, const QString& one)
{
    return count == 1 ? QStringLiteral("1 ") + one : QString::number(count) + QLatin1Char(' ') + one + QLatin1Char('s');
}

// The wanted certificate in a file of its own for simctl to read; the folder goes with the frame that owns it.
struct CertificateFile {
    QTemporaryDir folder;
    QString path;
};

// The returned object owns the temporary folder, and destroying it deletes the PEM. A caller must
// therefore hold the pointer until simctl has finished with the path, across the co_await as well.
// A folder or file that can't be created is thrown as a CertificateError naming the certificate's
// subject.
std::unique_ptr<CertificateFile> writeCertificateFile(const WantedCertificate& certificate)
{
    auto file = std::make_unique<CertificateFile>();
    if (!file->folder.isValid())
        throw CertificateError::unreadable(certificate.subject, file->folder.errorString());
    file->path = file->folder.filePath(QStringLiteral("certificate.pem"));
    QFile out(file->path);
    CertificateDetails details;
    details.der = certificate.der;
    // The file is closed when the function returns, which flushes the PEM before a caller hands
    // the path on.
    if (!out.open(QIODevice::WriteOnly) || out.write(details.pem()) < 0)
        throw CertificateError::unreadable(certificate.subject, out.errorString());
    return file;
}

// For the fire-and-forget forms: the outcome is on the status line already.
Task<void> ignoringOutcome(Task<bool> task)
{
    const bool outcome = co_await std::move(task);
    (void)outcome;
}

} // namespace

// --- Settings --------------------------------------------------------------------------------------

void WorkspaceCoordinator::changeLocalDevelopment(const std::function<void(LocalDevelopmentSettings&)>& change)
{
    // With a repository, update() receives the edit itself and its result becomes the settings in
    // memory. An edit must therefore change just the fields it means to and must not assume it is
    // working on m_localDevelopment. Without a repository the edit is applied to this copy and
    // lives in memory alone.
    LocalDevelopmentSettings next = m_localDevelopment;
    if (m_localDevelopmentRepository)
        next = m_localDevelopmentRepository->update(change);
    else
        change(next);
    setLocalDevelopment(std::move(next));
}

void WorkspaceCoordinator::setWaitForServer(bool wait)
{
    changeLocalDevelopment([wait](LocalDevelopmentSettings& settings) { settings.waitForServer = wait; });
}

void WorkspaceCoordinator::setServerWaitSeconds(int seconds)
{
    // Out-of-range values are pulled to the nearest bound, not refused: 0 or -5 becomes 1, and
    // anything above the longest wait becomes the longest wait.
    const int clamped = std::clamp(seconds, 1, LocalDevelopmentSettings::longestServerWaitSeconds);
    changeLocalDevelopment([clamped](LocalDevelopmentSettings& settings) { settings.serverWaitSeconds = clamped; });
}

void WorkspaceCoordinator::setResetLocationPermissionOnStart(bool reset)
{
    changeLocalDevelopment(
        [reset](LocalDevelopmentSettings& settings) { settings.resetLocationPermissionOnStart = reset; });
}

void WorkspaceCoordinator::setServerWaitForNextStart(std::optional<bool> wait)
{
    // This bypasses changeLocalDevelopment, so the stored setting keeps its value. An empty
    // optional takes the override away, which differs from false, an explicit wish not to wait.
    m_serverWaitForNextStart = wait;
}

// --- Before the page opens -------------------------------------------------------------------------

Task<void> WorkspaceCoordinator::prepareLocalDevelopment(SimulatorDevice device, WebURL url)
{
    // Another instance or the command line may have changed them since.
    if (m_localDevelopmentRepository)
        setLocalDevelopment(m_localDevelopmentRepository->load());
    // The device is prepared before the wait, so certificates and the permission reset are done by
    // the time the server answers. An exception from here leaves the function and the wait is not
    // begun.
    co_await prepareDevice(device);
    const bool cancelled = co_await isCancelled();
    if (cancelled)
        co_return;
    co_await waitForLocalServer(url);
}

// Certificates come first, then the location reset, with a check for cancellation between them so
// that a stopped start doesn't go on changing the device.
Task<void> WorkspaceCoordinator::prepareDevice(SimulatorDevice device)
{
    co_await addWantedCertificates(device);
    const bool cancelled = co_await isCancelled();
    if (cancelled)
        co_return;
    if (m_localDevelopment.resetLocationPermissionOnStart) {
        setStatusMessage(QStringLiteral("Resetting Safari's location permission on ") + device.name);
        co_await m_simulator.resetLocationPermission(device.udid, QLatin1String(mobileSafariBundleIdentifier));
    }
}

Task<void> WorkspaceCoordinator::addWantedCertificates(SimulatorDevice device)
{
    // A copy, because the loop below suspends at each certificate and setLocalDevelopment may
    // replace the member's list in the meantime.
    const QList<WantedCertificate> wanted = m_localDevelopment.certificates;
    if (wanted.isEmpty())
        co_return;
    // Added at every start: an erased or a new device trusts them again, and adding one twice changes nothing.
    setStatusMessage(QStringLiteral("Trusting ") + deviceCount(wanted.size(), QStringLiteral("development certificate")) +
                     QStringLiteral(" on ") + device.name);
    for (const WantedCertificate& certificate : wanted) {
        // Lives to the end of the iteration and so outlasts the co_await below; a temporary in the
        // call's argument list would make that lifetime easy to break in a later edit.
        const std::unique_ptr<CertificateFile> file = writeCertificateFile(certificate);
        co_await m_simulator.addRootCertificate(device.udid, file->path);
        // Cancellation stops before the next certificate. Those already added stay on the device,
        // as nothing here takes them back.
        const bool cancelled = co_await isCancelled();
        if (cancelled)
            co_return;
    }
}

Task<void> WorkspaceCoordinator::waitForLocalServer(WebURL url)
{
    // An override for this start wins even when it is false: with the setting on and the override
    // false, there is no wait. The setting counts only when the override is empty.
    const bool wait = m_serverWaitThisStart.value_or(m_localDevelopment.waitForServer);
    const QUrl address(url.text());
    const QString scheme = address.scheme().toLower();
    // A wait needs a probe, a local development host and http or https. For any other address the
    // function returns at once and the page opens without a wait.
    if (!wait || !m_serverProbe || !isLocalDevelopmentHost(address.host()) ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return;
    const QString server = ServerWait::serverName(address);
    const QString waiting = QStringLiteral("Waiting for %1 to answer\u2026").arg(server);
    setStatusMessage(waiting);
    // The callback rebuilds the line from the fixed text each time, so the seconds replace one
    // another instead of piling up: a report of 5 ends the line in " 5 s".
    ServerWait serverWait(*m_serverProbe, m_scheduler, [this, waiting](int seconds) {
        setStatusMessage(waiting + QStringLiteral(" %1 s").arg(seconds));
    });
    // Read once before the wait, so the error below names the limit that was really used even if
    // the setting changes meanwhile.
    const int limit = m_localDevelopment.serverWaitSeconds;
    const bool answered = co_await serverWait.untilAnswered(address, std::chrono::seconds(limit));
    // A cancelled wait can also end without an answer. That is no failure of the server, so
    // cancellation is asked about before the error is thrown.
    const bool cancelled = co_await isCancelled();
    if (!answered && !cancelled)
        throw ServerWaitError(server, limit);
}

// --- Location permission ---------------------------------------------------------------------------

Task<bool> WorkspaceCoordinator::resetLocationPermission()
{
    // The caller gets false both when no device is selected and when the simulator call fails.
    // Either way the problem has been shown already, and a failure of that call does not leave as
    // an exception.
    const std::optional<SimulatorDevice> device = selectedDevice();
    if (!device) {
        reportProblem(QStringLiteral("Choose an iOS simulator"));
        co_return false;
    }
    std::exception_ptr error;
    try {
        co_await m_simulator.resetLocationPermission(device->udid, QLatin1String(mobileSafariBundleIdentifier));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        showError(error);
        co_return false;
    }
    setStatus(QStringLiteral("Reset Safari's location permission on %1: pages ask again").arg(device->name),
              std::nullopt);
    co_return true;
}

// --- Certificates ----------------------------------------------------------------------------------

Task<std::optional<CertificateDetails>> WorkspaceCoordinator::inspectCertificate(QString path)
{
    std::optional<CertificateDetails> details;
    std::exception_ptr error;
    // The path is captured by value, since the reading runs in the background apart from this
    // frame.
    auto read = [path] { return DevelopmentCertificate::readFile(path); };
    try {
        // Just the file reading goes to the background; the check of the certificate follows once
        // the result is back. An exception from either step ends in the same place: shown, and
        // returned as an empty optional.
        details = co_await runInBackground(m_scheduler, std::move(read), &m_certificateReader);
        // The certificate is judged by the real time: a device checks it by its own clock.
        DevelopmentCertificate::checkTrustable(*details, QDateTime::currentDateTimeUtc());
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        showError(error);
        co_return std::nullopt;
    }
    co_return details;
}

// True means the certificate is on the wanted list, not that a device trusts it yet. False is
// returned only when the file could not be read or accepted.
Task<bool> WorkspaceCoordinator::addCertificate(QString path)
{
    const std::optional<CertificateDetails> details = co_await inspectCertificate(path);
    if (!details)
        co_return false;
    const WantedCertificate wanted = details->wanted();
    // The wish is recorded before a device is touched, so a failure further down still leaves the
    // certificate for the next start to add. The search for a duplicate sits inside the edit so
    // that it looks at the very list being changed, and it goes by fingerprint because two
    // certificates can share a subject.
    changeLocalDevelopment([wanted](LocalDevelopmentSettings& settings) {
        const bool known = std::any_of(settings.certificates.cbegin(), settings.certificates.cend(),
                                       [&wanted](const WantedCertificate& certificate) {
                                           return certificate.fingerprint == wanted.fingerprint;
                                       });
        if (!known)
            settings.certificates.append(wanted);
    });
    const std::optional<SimulatorDevice> device = selectedDevice();
    // With no device or one that isn't booted there is nothing to add to now. The wish is stored,
    // and addWantedCertificates carries it out during a start.
    if (!device || !device->isBooted()) {
        setStatus(QStringLiteral("%1 will be trusted on %2 when the workspace starts")
                      .arg(wanted.subject, device ? device->name : QStringLiteral("the device")),
                  std::nullopt);
        co_return true;
    }
    std::exception_ptr error;
    try {
        const std::unique_ptr<CertificateFile> file = writeCertificateFile(wanted);
        co_await m_simulator.addRootCertificate(device->udid, file->path);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        showError(error);
        // Still true: the device refused or the call failed, but the certificate stays on the
        // wanted list.
        co_return true;
    }
    setStatus(QStringLiteral("%1 is trusted on %2; every start trusts it again").arg(wanted.subject, device->name),
              std::nullopt);
    co_return true;
}

// Accepts an exact subject or the start of a fingerprint, and removes something only if exactly
// one certificate matches. No match and several matches are each reported and return false with
// the list unchanged.
bool WorkspaceCoordinator::removeCertificate(const QString& fingerprintOrSubject)
{
    const QString wanted = fingerprintOrSubject.trimmed();
    // Colons and letter case in the typed fingerprint don't matter: "ab:cd:12:34" becomes
    // "ABCD1234", which is long enough at 8 characters to be tried as a prefix. "ab:cd" leaves 4
    // and is compared as a subject only. The stored fingerprint loses its colons but not its case,
    // so the match relies on it being upper case.
    const QString bareWanted = QString(wanted).remove(QLatin1Char(':')).toUpper();
    QList<WantedCertificate> matches;
    for (const WantedCertificate& certificate : m_localDevelopment.certificates) {
        const QString bare = QString(certificate.fingerprint).remove(QLatin1Char(':'));
        if (certificate.subject == wanted || (bareWanted.size() >= 8 && bare.startsWith(bareWanted)))
            matches.append(certificate);
    }
    if (matches.size() != 1) {
        reportProblem(matches.isEmpty() ? QStringLiteral("No wanted certificate is named %1").arg(wanted)
                                        : QStringLiteral("%1 names %2 certificates; give more of the fingerprint")
                                              .arg(wanted)
                                              .arg(matches.size()));
        return false;
    }
    // The edit may run on the repository's own list, so the match is carried over by its full
    // fingerprint and not by its position or the typed text.
    const QString fingerprint = matches.first().fingerprint;
    changeLocalDevelopment([fingerprint](LocalDevelopmentSettings& settings) {
        settings.certificates.removeIf(
            [&fingerprint](const WantedCertificate& certificate) { return certificate.fingerprint == fingerprint; });
    });
    setStatus(QStringLiteral("%1 is no longer added to devices").arg(matches.first().subject),
              QStringLiteral("Devices that trust it keep it until they are erased."));
    return true;
}

Task<void> WorkspaceCoordinator::findMkcertAuthority()
{
    if (m_mkcertAsked || !m_mkcertAuthorityFolder)
        co_return;
    // Set before the co_await, so a second call made while the first is suspended returns at once.
    // It stays set when no folder is found, and the question is not repeated.
    m_mkcertAsked = true;
    const std::optional<QString> folder = co_await m_mkcertAuthorityFolder();
    if (!folder || folder->isEmpty())
        co_return;
    const QString file = QDir(*folder).filePath(QStringLiteral("rootCA.pem"));
    // The authority is announced only if the file is really there; a folder without rootCA.pem
    // leaves m_mkcertAuthority as it was.
    if (!QFileInfo(file).isFile())
        co_return;
    m_mkcertAuthority = file;
    Q_EMIT mkcertAuthorityChanged();
    Q_EMIT stateChanged();
}

// --- Repairs ---------------------------------------------------------------------------------------

void WorkspaceCoordinator::noteSetupFacts(const SetupFacts& facts)
{
    const bool toolsSelected =
        facts.developerDirectory && SetupCheckEvaluator::isCommandLineToolsFolder(*facts.developerDirectory);
    // Assigned at every check, so an earlier suggestion disappears once the facts no longer call
    // for it. It needs a command line tools folder as the selected directory and no Xcode version;
    // the value may still be empty if no Xcode was found.
    m_xcodeToSelect = toolsSelected && !facts.xcodeVersion ? facts.xcodeFoundAt : std::nullopt;
    // Asked once, off the path of the first check.
    if (!m_mkcertAsked && m_mkcertAuthorityFolder)
        spawn(findMkcertAuthority());
}

void WorkspaceCoordinator::tellOfTextListing()
{
    // An empty device list returns before the flag is set, so the message can still be given once
    // devices appear.
    if (m_toldOfTextListing || !m_simulator.lastListReadFromText() || m_devices.isEmpty())
        return;
    m_toldOfTextListing = true;
    setStatusMessage(QStringLiteral("simctl's JSON device list was empty; the devices come from its text listing"));
}

Task<void> WorkspaceCoordinator::restartSafariAndAttach()
{
    const std::optional<SimulatorDevice> device = selectedDevice();
    // m_run bars a restart while another run is under way, and the offer must still stand. A
    // request that comes too late is dropped without a message.
    if (!device || m_run || !m_offersSafariRestart)
        co_return;
    co_await ownRun(restartSafariSteps(*device));
}

Task<void> WorkspaceCoordinator::restartSafariSteps(SimulatorDevice device)
{
    // The offer is withdrawn first, so a repeated request fails the check in
    // restartSafariAndAttach.
    setOffersSafariRestart(false);
    // The address already in use is preferred to the input field, so text typed since then doesn't
    // change which page is looked for.
    if (!m_activeURL)
        m_activeURL = URLNormalizer::normalize(m_urlInput);
    const WebURL url = *m_activeURL;
    moveTo(WorkspacePhase::preflight);
    setStatus(QStringLiteral("Restarting Safari"), std::nullopt);
    // Returns even if Safari has not quit within its limit, so the steps after it must cope with a
    // Safari that is still running.
    co_await quitSafari();
    const bool cancelled = co_await isCancelled();
    if (cancelled)
        co_return;
    const bool safariJustStarted = co_await m_safari.ensureSafariRunning();
    const bool developerFeatures = co_await safariDeveloperFeatures(safariJustStarted);
    const bool cancelledMeanwhile = co_await isCancelled();
    if (cancelledMeanwhile)
        co_return;
    if (!developerFeatures)
        throw WorkspaceAutomationError::safariDeveloperFeaturesMissing();
    // The device and its page are there already: the phases lead straight to the attach.
    moveTo(WorkspacePhase::booting);
    moveTo(WorkspacePhase::openingPage);
    moveTo(WorkspacePhase::attachingInspector);
    setStatusMessage(QStringLiteral("Waiting for Safari Web Inspector"));
    if (runsSeveral()) {
        // The restarted Safari has no inspector open: every device is attached again.
        for (const DeviceRunRef& run : m_deviceRuns) {
            run->previous.clear();
            run->candidates.clear();
        }
        co_await attachEachDevice(url);
        co_return;
    }
    TargetWait wait = co_await waitForTarget(device.name, {}, url);
    const bool cancelledWhileWaiting = co_await isCancelled();
    if (cancelledWhileWaiting)
        co_return;
    // Moving out the decision leaves the other member of wait intact, so inspectorOpened can still
    // be read in the same call.
    co_await handleTargetDecision(std::move(wait.decision), device, wait.inspectorOpened);
}

Task<void> WorkspaceCoordinator::quitSafari()
{
    const QString safari = QLatin1String(safariBundleIdentifier);
    for (const RunningApplication& running : m_applications.runningApplications(safari))
        m_applications.terminate(running);
    const Scheduler::TimePoint deadline = m_scheduler.now() + safariQuitLimit;
    // With no Safari running the loop ends before its first sleep. Otherwise it polls until the
    // last one is gone or the deadline passes, and neither outcome is reported to the caller.
    while (!m_applications.runningApplications(safari).isEmpty() && m_scheduler.now() < deadline) {
        co_await sandlark::sleep(m_scheduler, safariQuitPollInterval);
        const bool cancelled = co_await isCancelled();
        if (cancelled)
            co_return;
    }
}

// --- Fire-and-forget forms -------------------------------------------------------------------------

void WorkspaceCoordinator::requestResetLocationPermission()
{
    spawn(ignoringOutcome(resetLocationPermission()));
}

void WorkspaceCoordinator::requestAddCertificate(const QString& path)
{
    // addCertificate takes its path by value, so the spawned task has its own copy after the
    // caller's reference is gone.
    spawn(ignoringOutcome(addCertificate(path)));
}

void WorkspaceCoordinator::requestRestartSafariAndAttach()
{
    spawn(restartSafariAndAttach());
}

} // namespace sandlark
