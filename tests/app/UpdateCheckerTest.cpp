/*
 * Runs the update checker from request to presented alert, mostly against local HTTP and TLS
 * servers and sometimes against a client that only records what it is asked. A typical test sets
 * the server's response, runs a manual and an automatic check on the Qt event loop, and compares
 * the two alerts. A manual check shows its result whatever it is, while an automatic one shows an
 * alert just for an available update. The remaining tests cover time and size limits, redirects,
 * overlapping checks, dismissal and destruction during a request.
 */
#include "app/UpdateChecker.h"
#include "app/UpdateEndpoint.h"
#include "core/Updates.h"
#include "platform/qt/QtHttpClient.h"

#include "support/FakeBundleInfo.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"
#include "support/TestCertificate.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using sandlark::AppIdentity;
using sandlark::AppIdentitySettings;
using sandlark::HttpClient;
using sandlark::HttpResponse;
using sandlark::QtHttpClient;
using sandlark::QtScheduler;
using sandlark::Task;
using sandlark::UpdateAlert;
using sandlark::UpdateChecker;
using sandlark::UpdateManifest;
using sandlark::UpdateManifestDecodingError;
using sandlark::testing::FakeBundleInfo;
using sandlark::testing::runOnEventLoop;
using sandlark::testing::TestCertificate;
using sandlark::testing::TestHttpServer;
using Response = TestHttpServer::Response;

void PrintTo(const UpdateAlert& alert, std::ostream* out) {
    *out << alert.id().toStdString();
}

namespace {

// The fixture's bundle reports this number, so a manifest with build 43 is newer, 42 is the same
// and 41 is older.
constexpr qint64 installedBuild = 42;
const QString serverUnavailable = "The update information is not available yet. Please try again later.";
const QString timedOut = "The request timed out.";

// Gives a manifest whose other fields are all valid, so a test can spoil one field and know which
// rule refused it. Equal build numbers give equal manifests, which lets expected alerts be built
// by a second call.
UpdateManifest manifestWithBuild(qint64 build) {
    return UpdateManifest{"1.5.0", build, QUrl("https://sandlark.example/Sandlark-1.5.0.dmg"),
                          "Faster inspector attach.", QString(64, QLatin1Char('c'))};
}

// Serialises a manifest as the server would send it. The extra member goes into each document, so
// the tests that expect an offer also show that unknown members are ignored. The change runs last
// and can therefore remove or replace what was inserted before it.
QByteArray document(const UpdateManifest& manifest, const std::function<void(QJsonObject&)>& change = {}) {
    QJsonObject object = sandlark::toJson(manifest);
    object.insert("notes", "ignored extra member");
    if (change)
        change(object);
    return QJsonDocument(object).toJson();
}

// Gets the expected failure text by running the decoder on the same body, so the tables need not
// repeat its wording. A body that decodes without error is reported as a test failure, because the
// caller's expectation would then be meaningless.
QString decodingFailure(const QByteArray& body) {
    try {
        sandlark::decodeUpdateManifest(body);
    } catch (const UpdateManifestDecodingError& error) {
        return error.description();
    }
    ADD_FAILURE() << "the body decodes";
    return {};
}

// Runs the event loop until the condition holds or the limit passes. It does not report which of
// the two happened, so callers check the state they waited for afterwards.
void processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const QDeadlineTimer deadline(limit);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

// Records the request and answers at once with a prepared response.
class RecordingHttpClient final : public HttpClient {
public:
    // The 404 leads the checker to its server-unavailable alert, so a test can tell a request that
    // was made from one that was refused beforehand.
    Task<HttpResponse> get(QUrl url, sandlark::HttpRequestOptions options) override
    {
        requests.append({url, std::move(options)});
        co_return HttpResponse{404, {}};
    }
    QList<std::pair<QUrl, sandlark::HttpRequestOptions>> requests;
};

// Holds a listening plain HTTP server, a client and an identity for build 42. Member order
// matters: the scheduler comes before the clients built on it, and the bundle before the identity
// that is constructed from it.
class UpdateCheckerTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on a
    // listening server.
    void SetUp() override { ASSERT_TRUE(m_server.listen()); }

    struct Outcomes {
        std::optional<UpdateAlert> manual;
        std::optional<UpdateAlert> automatic;
    };

    // The alert a fresh checker presents after one check, for the manual and the automatic check.
    Outcomes checkBoth(const QUrl& url, HttpClient& client, std::chrono::milliseconds timeout = 10s) {
        Outcomes outcomes;
        // Each pass makes its own checker, so the automatic result cannot be an alert left over
        // from the manual check. The server may see two requests for each call, and a timeout can
        // be spent twice.
        for (const bool showAllResults : {true, false}) {
            UpdateChecker checker(url, client, m_identity, timeout);
            runOnEventLoop(checker.check(showAllResults));
            // The checker must be idle again once its task has finished, whatever the outcome was.
            EXPECT_FALSE(checker.isChecking());
            (showAllResults ? outcomes.manual : outcomes.automatic) = checker.presentedAlert();
        }
        return outcomes;
    }
    Outcomes checkBoth(const QUrl& url, std::chrono::milliseconds timeout = 10s) {
        return checkBoth(url, m_client, timeout);
    }

    // Generates a certificate in the temporary directory, serves with it and builds a client that
    // is given this certificate to trust. Tests call it before they touch m_tlsServer or
    // m_trustingClient, which are null until then.
    void startTlsServer() {
        ASSERT_TRUE(m_directory.isValid());
        QString error;
        const std::optional<TestCertificate> identity = TestCertificate::generate(m_directory.path(), &error);
        ASSERT_TRUE(identity) << error.toStdString();
        m_tlsServer = std::make_unique<TestHttpServer>(identity->certificate, identity->key);
        ASSERT_TRUE(m_tlsServer->listen());
        m_trustingClient = std::make_unique<QtHttpClient>(m_scheduler, QList<QSslCertificate>{identity->certificate});
    }

    QtScheduler m_scheduler;
    TestHttpServer m_server;
    QtHttpClient m_client{m_scheduler};
    FakeBundleInfo m_bundle{"1.4.0", QString::number(installedBuild)};
    AppIdentity m_identity{m_bundle, AppIdentitySettings::builtIn()};
    QTemporaryDir m_directory;
    std::unique_ptr<TestHttpServer> m_tlsServer;
    std::unique_ptr<QtHttpClient> m_trustingClient;
};

TEST_F(UpdateCheckerTest, EachAnswerGivesTheDescribedAlertForManualAndAutomaticChecks) {
    const QByteArray newer = document(manifestWithBuild(installedBuild + 1));
    const QByteArray notJson = "<html>maintenance</html>";
    // Removing the member after serialisation gives valid JSON that is still not a complete
    // manifest, which a changed UpdateManifest value could not express.
    const QByteArray missingChecksum = document(manifestWithBuild(50), [](QJsonObject& o) { o.remove("sha256"); });
    struct Case {
        const char* name;
        Response response;
        std::optional<UpdateAlert> manual;
        std::optional<UpdateAlert> automatic;
    };
    const auto available = UpdateAlert::available(manifestWithBuild(installedBuild + 1));
    const auto failed = [](const QString& message) { return UpdateAlert::failed(message); };
    // Each of these manifests breaks a rule although it decodes: a version with two parts, build
    // 0, a plain HTTP download, and a checksum cut from 64 to 63 characters. Where the build is
    // 50, it is newer than 42, so the failure cannot come from the build comparison.
    UpdateManifest badVersion = manifestWithBuild(50);
    badVersion.version = "1.5";
    UpdateManifest badBuild = manifestWithBuild(0);
    UpdateManifest plainDownload = manifestWithBuild(50);
    plainDownload.downloadURL = QUrl("http://sandlark.example/Sandlark-1.5.0.dmg");
    plainDownload.sha256 = "not a checksum"; // the address is judged first
    UpdateManifest badChecksum = manifestWithBuild(50);
    badChecksum.sha256.chop(1);

    // An empty last column means that the automatic check stays silent, which holds for each row
    // but the first. The 404 row carries a valid newer manifest to show that the status is judged
    // before the body.
    const Case cases[] = {
        {"newer build", Response::ok(newer), available, available},
        {"same build", Response::ok(document(manifestWithBuild(installedBuild))), UpdateAlert::upToDate(), {}},
        {"older build", Response::ok(document(manifestWithBuild(installedBuild - 1))), UpdateAlert::upToDate(), {}},
        {"404 with a manifest body", Response::withStatus(404, newer), failed(serverUnavailable), {}},
        {"500", Response::withStatus(500, "oops"), failed(serverUnavailable), {}},
        {"not JSON", Response::ok(notJson), failed(decodingFailure(notJson)), {}},
        {"member missing", Response::ok(missingChecksum), failed(decodingFailure(missingChecksum)), {}},
        {"invalid version",
         Response::ok(document(badVersion)),
         failed("The update server returned an invalid version."),
         {}},
        {"invalid build",
         Response::ok(document(badBuild)),
         failed("The update server returned an invalid build number."),
         {}},
        {"plain download", Response::ok(document(plainDownload)), failed("The update download must use HTTPS."), {}},
        {"invalid checksum",
         Response::ok(document(badChecksum)),
         failed("The update server returned an invalid SHA-256 checksum."),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The response is replaced for each row at the same path, so it has to be set before the
        // checks run.
        m_server.setResponse("/updates.json", c.response);
        const Outcomes outcomes = checkBoth(m_server.url("/updates.json"));
        EXPECT_EQ(outcomes.manual, c.manual);
        EXPECT_EQ(outcomes.automatic, c.automatic);
    }
}

// The tables take decoder messages from decodingFailure and would follow a change of wording; this
// test fixes the actual text, including its curly apostrophes.
TEST_F(UpdateCheckerTest, DecodingFailuresReadAsTheDecodersWords) {
    EXPECT_EQ(decodingFailure("<html>"), "The data couldn\u2019t be read because it isn\u2019t in the correct format.");
}

TEST_F(UpdateCheckerTest, ALocalBuildCountsAsBuildZeroSoAnyValidManifestIsOffered) {
    // The identity was constructed from this bundle before the change, so the test passes only if
    // the build text is read later than that.
    m_bundle.setBuildVersion("");
    // Build 1 is the smallest step above zero; build 0 itself is refused as invalid in the table
    // of answers.
    m_server.setResponse("/updates.json", Response::ok(document(manifestWithBuild(1))));
    const Outcomes outcomes = checkBoth(m_server.url("/updates.json"));
    EXPECT_EQ(outcomes.automatic, UpdateAlert::available(manifestWithBuild(1)));
    EXPECT_EQ(outcomes.manual, UpdateAlert::available(manifestWithBuild(1)));
}

TEST_F(UpdateCheckerTest, AServerThatNeverAnswersTimesOut) {
    m_server.setResponse("/updates.json", Response::silent());
    QElapsedTimer clock;
    clock.start();
    // The two checks should take about 300 ms together. The bound of 5000 leaves room for a slow
    // machine and still shows that the short timeout was used instead of the twelve-second
    // default.
    const Outcomes outcomes = checkBoth(m_server.url("/updates.json"), 150ms);
    EXPECT_EQ(outcomes.manual, UpdateAlert::failed(timedOut));
    EXPECT_EQ(outcomes.automatic, std::nullopt);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(UpdateCheckerTest, AnAnswerPastOneMegabyteIsRefusedAndItsTransferEnded) {
    constexpr qint64 limit = UpdateChecker::maximumManifestSize;
    const QByteArray manifest = document(manifestWithBuild(60));
    // JSON allows white space after the value, so padding with spaces reaches the limit exactly
    // and the body still decodes. One more space then tests the size rule alone.
    const QByteArray exactlyAtTheLimit = manifest + QByteArray(limit - manifest.size(), ' ');
    const QString tooLarge = QtHttpClient::tooLargeDescription(limit);
    const struct {
        const char* name;
        Response response;
        std::optional<UpdateAlert> manual;
    } cases[] = {
        {"endless body", Response::endless(QByteArray(1000, 'x')), UpdateAlert::failed(tooLarge)},
        {"one byte past the limit", Response::ok(exactlyAtTheLimit + ' '), UpdateAlert::failed(tooLarge)},
        {"exactly at the limit", Response::ok(exactlyAtTheLimit), UpdateAlert::available(manifestWithBuild(60))},
    };
    for (const auto& c : cases) {
        // A new server for each case keeps the byte count below free of what earlier cases sent.
        TestHttpServer server;
        ASSERT_TRUE(server.listen());
        server.setResponse("/updates.json", c.response);
        UpdateChecker checker(server.url("/updates.json"), m_client, m_identity);
        runOnEventLoop(checker.check(true), 20s);
        EXPECT_EQ(checker.presentedAlert(), c.manual) << c.name;
        // The endless answer stopped soon after the limit: the client hung up instead of keeping it all.
        EXPECT_LT(server.bytesSent(), 16 * limit) << c.name;
    }
}

TEST_F(UpdateCheckerTest, AnAnswerThatTricklesInEndsByTheCheckDeadline) {
    const QByteArray body = document(manifestWithBuild(60));
    // At one byte every 20 ms, about fifteen bytes can arrive before the 300 ms deadline.
    m_server.setResponse("/updates.json", Response::trickling(body, 20ms));
    QElapsedTimer clock;
    clock.start();
    // Each byte comes well within the idle timeout; the whole body would take several seconds.
    UpdateChecker checker(m_server.url("/updates.json"), m_client, m_identity, 5s, 300ms);
    runOnEventLoop(checker.check(true), 20s);
    EXPECT_EQ(checker.presentedAlert(), UpdateAlert::failed(timedOut));
    EXPECT_FALSE(checker.isChecking());
    // The bound lies below the idle timeout of 5 s, so only the overall deadline can have ended
    // the check in time.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_LT(m_server.bytesSent(), body.size() + 200) << "the body never finished";
}

TEST_F(UpdateCheckerTest, EveryRedirectHopIsHeldToTheEndpointRule) {
    const QUrl elsewhere("http://sandlark.example/updates.json");
    const sandlark::UpdateEndpointError refusal(sandlark::UpdateEndpointError::Kind::insecureAddress,
                                                elsewhere.toString());
    m_server.setResponse("/moved", Response::ok(document(manifestWithBuild(60))));
    // This makes a chain of two redirects, from /updates.json to /hop and on to the refused
    // address, so checking the first target alone would not be enough.
    m_server.setResponse("/hop", Response::redirect(elsewhere));
    const struct {
        QUrl target;
        std::optional<UpdateAlert> manual;
    } cases[] = {
        {elsewhere, UpdateAlert::failed(refusal.description())},
        {m_server.url("/hop"), UpdateAlert::failed(refusal.description())},
        {m_server.url("/moved"), UpdateAlert::available(manifestWithBuild(60))},
    };
    for (const auto& c : cases) {
        m_server.setResponse("/updates.json", Response::redirect(c.target));
        const Outcomes outcomes = checkBoth(m_server.url("/updates.json"));
        EXPECT_EQ(outcomes.manual, c.manual) << c.target.toString().toStdString();
        // The automatic result is derived from the manual one: the same alert if it is an offer,
        // otherwise nothing.
        EXPECT_EQ(outcomes.automatic,
                  c.manual == UpdateAlert::available(manifestWithBuild(60)) ? c.manual : std::nullopt);
    }
}

TEST_F(UpdateCheckerTest, ADownloadAddressWithoutAHostIsNeverOffered) {
    const sandlark::UpdateManifestError invalid(sandlark::UpdateManifestError::Kind::invalidDownloadURL);
    // Both addresses have the https scheme and would pass a check of the scheme alone. The first
    // has no authority part and the second has an empty one, so neither names a host to download
    // from.
    for (const char* address : {"https:relative/x.dmg", "https:///etc/passwd"}) {
        UpdateManifest hostless = manifestWithBuild(60);
        hostless.downloadURL = QUrl(QString::fromLatin1(address));
        m_server.setResponse("/updates.json", Response::ok(document(hostless)));
        const Outcomes outcomes = checkBoth(m_server.url("/updates.json"));
        EXPECT_EQ(outcomes.manual, UpdateAlert::failed(invalid.description())) << address;
        EXPECT_EQ(outcomes.automatic, std::nullopt) << address;
    }
}

TEST_F(UpdateCheckerTest, AValidManifestOverTrustedHttpsIsOffered) {
    startTlsServer();
    m_tlsServer->setResponse("/updates.json", Response::ok(document(manifestWithBuild(60))));
    // The client with the generated certificate is passed explicitly, since the short form of
    // checkBoth uses m_client, which was not given it.
    const Outcomes outcomes = checkBoth(m_tlsServer->url("/updates.json"), *m_trustingClient);
    EXPECT_EQ(outcomes.manual, UpdateAlert::available(manifestWithBuild(60)));
    EXPECT_EQ(outcomes.automatic, UpdateAlert::available(manifestWithBuild(60)));
}

TEST_F(UpdateCheckerTest, ARedirectFromHttpsToPlainHttpIsRefused) {
    startTlsServer();
    // The target would answer with a valid newer manifest, so following the redirect would show up
    // as an offer. Its address is on loopback and acceptable as an endpoint; the refusal comes
    // from leaving HTTPS.
    m_server.setResponse("/updates.json", Response::ok(document(manifestWithBuild(60))));
    m_tlsServer->setResponse("/updates.json", Response::redirect(m_server.url("/updates.json")));
    const Outcomes outcomes = checkBoth(m_tlsServer->url("/updates.json"), *m_trustingClient);
    EXPECT_EQ(outcomes.manual, UpdateAlert::failed("Insecure redirect"));
    EXPECT_EQ(outcomes.automatic, std::nullopt);
    // No request head arrived, so the redirect was refused before the plain server was contacted
    // and not after its answer.
    EXPECT_TRUE(m_server.requestHeads().isEmpty());
}

TEST_F(UpdateCheckerTest, ATlsFailureShowsThePlatformsDescription) {
    m_server.setResponse("/updates.json", Response::ok(document(manifestWithBuild(60))));
    QUrl url = m_server.url("/updates.json");
    // Port and server stay the same, so the client starts a TLS handshake with a server that
    // speaks plain HTTP, and the handshake cannot succeed.
    url.setScheme("https");
    const Outcomes outcomes = checkBoth(url);
    ASSERT_TRUE(outcomes.manual);
    EXPECT_EQ(outcomes.manual->kind(), UpdateAlert::Kind::failed);
    // Only the start of the message is compared, because the rest depends on the TLS library in
    // use.
    EXPECT_TRUE(outcomes.manual->message().startsWith("SSL handshake failed"))
        << outcomes.manual->message().toStdString();
    EXPECT_EQ(outcomes.automatic, std::nullopt);
}

TEST_F(UpdateCheckerTest, APlainHttpEndpointOffLoopbackIsRefusedWithoutAsking) {
    RecordingHttpClient client;
    const QUrl endpoint("http://sandlark.example/updates.json");
    const Outcomes outcomes = checkBoth(endpoint, client);
    const sandlark::UpdateEndpointError refusal(sandlark::UpdateEndpointError::Kind::insecureAddress,
                                                endpoint.toString());
    EXPECT_EQ(outcomes.manual, UpdateAlert::failed(refusal.description()));
    EXPECT_EQ(outcomes.automatic, std::nullopt);
    // The address has to be judged before the client is called; a request would have been recorded
    // here and answered with 404.
    EXPECT_TRUE(client.requests.isEmpty());
}

TEST_F(UpdateCheckerTest, TheRequestGoesToTheManifestAddressWithATwelveSecondTimeout) {
    RecordingHttpClient client;
    const QUrl endpoint("https://sandlark.example/updates.json");
    // No timeouts are passed, so the values compared below are the checker's defaults.
    UpdateChecker checker(endpoint, client, m_identity);
    runOnEventLoop(checker.check(true));
    ASSERT_EQ(client.requests.size(), 1);
    EXPECT_EQ(client.requests[0].first, endpoint);
    EXPECT_EQ(client.requests[0].second.idleTimeout, 12s);
    EXPECT_EQ(client.requests[0].second.deadline, 30s);
    EXPECT_EQ(client.requests[0].second.maximumBodySize, 1024 * 1024);
    // The client is handed a redirect check as well, which is how the endpoint rule can apply to
    // later hops.
    EXPECT_TRUE(client.requests[0].second.checkRedirect);
    EXPECT_EQ(checker.presentedAlert(), UpdateAlert::failed(serverUnavailable));
}

TEST_F(UpdateCheckerTest, ASecondCheckWhileOneRunsReturnsAtOnceAndChangesNothing) {
    m_server.setResponse("/updates.json", Response::silent());
    // The short timeout lets the silent server end the first check within the test, yet leaves
    // time to start a second one meanwhile.
    UpdateChecker checker(m_server.url("/updates.json"), m_client, m_identity, 400ms);
    QList<bool> checkingChanges;
    QObject::connect(&checker, &UpdateChecker::isCheckingChanged,
                     [&](bool checking) { checkingChanges.append(checking); });

    const sandlark::TaskHandle first = checker.startManualCheck();
    // Waiting for the request to arrive makes sure the first check is really under way before the
    // second begins.
    processEventsUntil([&] { return !m_server.requestHeads().isEmpty(); });
    ASSERT_TRUE(checker.isChecking());

    QElapsedTimer clock;
    clock.start();
    runOnEventLoop(checker.check(true));
    // A second request to the silent server would last the full 400 ms timeout, so a time below
    // 300 ms shows that none was awaited.
    EXPECT_LT(clock.elapsed(), 300);
    EXPECT_TRUE(checker.isChecking());
    EXPECT_EQ(checker.presentedAlert(), std::nullopt);

    processEventsUntil([&] { return first.isDone(); });
    EXPECT_EQ(checker.presentedAlert(), UpdateAlert::failed(timedOut));
    EXPECT_EQ(m_server.requestHeads().size(), 1);
    // One change to true and one to false belong to the first check; the second must not emit the
    // signal at all.
    EXPECT_EQ(checkingChanges, (QList<bool>{true, false}));
}

TEST_F(UpdateCheckerTest, TheAutomaticCheckRunsOncePerProcess) {
    m_server.setResponse("/updates.json", Response::ok(document(manifestWithBuild(43))));
    UpdateChecker checker(m_server.url("/updates.json"), m_client, m_identity);
    EXPECT_FALSE(checker.hasPerformedAutomaticCheck());
    EXPECT_TRUE(checker.startAutomaticCheck());
    EXPECT_TRUE(checker.hasPerformedAutomaticCheck());
    // This wait works only because the checker already counts as checking when startAutomaticCheck
    // returns; otherwise the loop would end at once and no alert would be there yet.
    processEventsUntil([&] { return !checker.isChecking(); });
    EXPECT_EQ(checker.presentedAlert(), UpdateAlert::available(manifestWithBuild(43)));

    checker.dismissAlert();
    // Dismissing the alert does not allow another automatic check: the call returns false, and the
    // request count below stays at one.
    EXPECT_FALSE(checker.startAutomaticCheck());
    EXPECT_FALSE(checker.isChecking());
    EXPECT_EQ(m_server.requestHeads().size(), 1);
}

TEST_F(UpdateCheckerTest, ALaterCheckReplacesTheAlertAndDismissingClearsIt) {
    UpdateChecker checker(m_server.url("/updates.json"), m_client, m_identity);
    int alertChanges = 0;
    QObject::connect(&checker, &UpdateChecker::presentedAlertChanged, [&] { ++alertChanges; });

    m_server.setResponse("/updates.json", Response::withStatus(500));
    runOnEventLoop(checker.check(true));
    EXPECT_EQ(checker.presentedAlert(), UpdateAlert::failed(serverUnavailable));

    m_server.setResponse("/updates.json", Response::ok(document(manifestWithBuild(installedBuild))));
    runOnEventLoop(checker.check(true));
    EXPECT_EQ(checker.presentedAlert(), UpdateAlert::upToDate());

    // A silent outcome of the automatic check leaves the shown alert alone.
    runOnEventLoop(checker.check(false));
    EXPECT_EQ(checker.presentedAlert(), UpdateAlert::upToDate());

    checker.dismissAlert();
    EXPECT_EQ(checker.presentedAlert(), std::nullopt);
    // The three changes are the failure, the up-to-date alert that replaced it, and the dismissal.
    // The silent automatic check adds none.
    EXPECT_EQ(alertChanges, 3);
}

TEST_F(UpdateCheckerTest, DestroyingTheCheckerMidRequestLeavesNothingBehind) {
    m_server.setResponse("/updates.json", Response::silent());
    {
        // The timeout of 60 s is far longer than the test, so the request is still open when the
        // checker is destroyed at the end of this block.
        UpdateChecker checker(m_server.url("/updates.json"), m_client, m_identity, 60s);
        // The returned handle is dropped on purpose of the scenario: the assertion below shows
        // that the check keeps running without it.
        checker.startManualCheck();
        processEventsUntil([&] { return !m_server.requestHeads().isEmpty(); });
        ASSERT_TRUE(checker.isChecking());
    }
    // Keeps the event loop running after the checker is gone, so that a callback still referring
    // to it would run during this test. There is nothing to compare; the test passes if these
    // events do no harm.
    const QDeadlineTimer deadline(300ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(UpdateCheckerInstalledBuildTest, BuildTextAsADecimalNumberOrZero) {
    struct Case {
        QString text;
        qint64 build;
    };
    // A sign and leading zeros are accepted, and 007 is read as decimal 7. Surrounding spaces, a
    // decimal point and a hexadecimal prefix each make the whole text count as 0, with no partial
    // reading of the digits. The last number exceeds the qint64 maximum of 9223372036854775807 and
    // also gives 0 instead of a clipped value.
    for (const Case& c :
         {Case{"42", 42}, Case{"+42", 42}, Case{"-3", -3}, Case{"007", 7}, Case{"", 0}, Case{"Local", 0},
          Case{" 42", 0}, Case{"42 ", 0}, Case{"4.2", 0}, Case{"0x2A", 0}, Case{"99999999999999999999", 0}})
        EXPECT_EQ(UpdateChecker::installedBuild(c.text), c.build) << c.text.toStdString();
}

} // namespace
