/*
 * Carries one capture or recording request through to a JSON reply. execute() resolves a requested
 * device to its UDID, awaits the matching WorkspaceCapture call and builds a single report from
 * the outcome, with captureList() supplying its file list. Refusals made before that call return
 * early, without the captures and recording fields.
 */
#include "control/CaptureCommandHandler.h"

#include "app/WorkspaceCapture.h"
#include "app/WorkspaceCoordinator.h"
#include "control/DeviceMatch.h"
#include "control/WorkspaceReport.h"

#include <QJsonArray>

namespace sandlark {

namespace {

QJsonArray captureList(const QList<WorkspaceCapture::Capture>& captures)
{
    QJsonArray list;
    for (const WorkspaceCapture::Capture& capture : captures) {
        const QJsonObject facts = capture.facts.toJson();
        // Kind and device come from the facts' own JSON, so the reply agrees with what toJson()
        // gives. A key missing there is Undefined, which QJsonObject leaves out.
        list.append(QJsonObject{{QStringLiteral("kind"), facts.value(QLatin1String("kind"))},
                                {QStringLiteral("path"), capture.path},
                                {QStringLiteral("factsPath"), capture.factsPath},
                                {QStringLiteral("device"), facts.value(QLatin1String("device"))}});
    }
    return list;
}

} // namespace

CaptureCommandHandler::CaptureCommandHandler(WorkspaceCoordinator& coordinator, WorkspaceCapture* capture)
    : m_coordinator(coordinator), m_capture(capture)
{
}

bool CaptureCommandHandler::handles(ControlCommand command)
{
    return command == ControlCommand::capture || command == ControlCommand::recordStart ||
           command == ControlCommand::recordStop;
}

Task<ControlReply> CaptureCommandHandler::execute(ControlRequest request)
{
    if (!m_capture)
        co_return ControlReply::failure(WorkspaceReport::failure(
            QStringLiteral("noWindow"), QStringLiteral("Captures are taken by the Sandlark window."), std::nullopt));
    std::optional<QString> deviceID;
    if (request.device) {
        // Only an empty list is refreshed; otherwise the device is matched against the list as it
        // stands.
        if (m_coordinator.devices().isEmpty())
            co_await m_coordinator.refreshDevices();
        try {
            deviceID = DeviceMatch::find(m_coordinator.devices(), *request.device).udid;
        } catch (const DeviceMatchError& error) {
            co_return ControlReply::failure(WorkspaceReport::failure(QStringLiteral("unknownDevice"), error));
        }
    }
    WorkspaceCapture::Outcome outcome;
    // The last branch takes anything that is neither capture nor recordStart as a stop, so
    // handles() must have accepted the command first.
    if (request.command == ControlCommand::capture)
        outcome = co_await m_capture->takeScreenshot(deviceID, request.file);
    else if (request.command == ControlCommand::recordStart)
        outcome = co_await m_capture->startRecording(deviceID, request.file);
    else
        outcome = co_await m_capture->stopRecording();
    QJsonObject report = outcome.failure
                             ? WorkspaceReport::failure(QStringLiteral("captureFailed"), *outcome.failure, std::nullopt)
                             : QJsonObject{{QStringLiteral("ok"), true},
                                           {QStringLiteral("status"), m_capture->statusMessage()}};
    // Added to failures too, so files that the outcome lists are reported even when the command
    // failed.
    report.insert(QStringLiteral("captures"), captureList(outcome.captures));
    report.insert(QStringLiteral("recording"), m_capture->isRecording());
    co_return outcome.failure ? ControlReply::failure(report) : ControlReply::success(report);
}

} // namespace sandlark
