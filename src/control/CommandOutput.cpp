/*
 * Turns a report into what the terminal shows, either lines of text or indented JSON.
 * CommandOutput::text passes the report through TerminalText::plain, then picks a helper by the
 * command and the keys present; the helper appends to a list of lines that is joined at the end.
 * Helpers work on that plain copy, so a new one must be given it and not the original object. A
 * key that is absent or of another type reads as an empty string, zero, false or an empty array,
 * so a short report still prints.
 */
#include "control/CommandOutput.h"

#include "control/TerminalText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace sandlark {

namespace {

// A device named on the command line, in the form a team can share.
QString candidateLine(const QJsonObject& device)
{
    return QStringLiteral("  %1  (%2)")
        .arg(device.value(QLatin1String("selector")).toString(), device.value(QLatin1String("udid")).toString());
}

QString deviceLine(const QJsonObject& device)
{
    return QStringLiteral("%1  (%2)")
        .arg(device.value(QLatin1String("displayName")).toString(), device.value(QLatin1String("udid")).toString());
}

// The state is padded to 7 characters and two spaces follow, so titles start in column 10, and the
// "to do" line is indented by the same 9 spaces. A longer state is not cut; it pushes its title to
// the right. The three values go in with one arg call, so a "%2" inside a title is not replaced.
QString checkLine(const QJsonObject& check)
{
    QString line =
        QStringLiteral("%1  %2: %3")
            .arg(check.value(QLatin1String("state")).toString().leftJustified(7),
                 check.value(QLatin1String("title")).toString(), check.value(QLatin1String("detail")).toString());
    // What to do, as a step here rather than the window's button.
    if (check.value(QLatin1String("step")).isString())
        line += QStringLiteral("\n         to do: %1").arg(check.value(QLatin1String("step")).toString());
    return line;
}

// Uses the best name there is: "Tablet (18)" with a name and a runtime, "Tablet" without the
// runtime, and the udid alone when the name is empty. Shared by the project list and the line on
// missing devices, so both name a device alike.
QString projectDeviceLine(const QJsonObject& device)
{
    const QString name = device.value(QLatin1String("name")).toString();
    const QString runtime = device.value(QLatin1String("runtime")).toString();
    if (name.isEmpty())
        return device.value(QLatin1String("udid")).toString();
    return runtime.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, runtime);
}

// A project's devices that the Mac running the window lacks: the start went on with the others.
void appendMissingDevices(const QJsonObject& report, QStringList& lines)
{
    // Gathered first so that all missing devices share one line, and no line is added when none is
    // missing.
    QStringList names;
    for (const QJsonValue device : report.value(QLatin1String("missingDevices")).toArray())
        names << projectDeviceLine(device.toObject());
    if (!names.isEmpty())
        lines << QStringLiteral("Not on this Mac: %1. The project's other devices are used.")
                     .arg(names.join(QStringLiteral(", ")));
}

// Serves both refused requests and commands without a layout of their own, so nearly everything in
// it is optional: only the status line is added in each case, apart from an incomplete setup.
void appendStatusAndRecovery(const QJsonObject& report, QStringList& lines)
{
    // A start refused for the setup: the rows to complete, then one line that sums them up (the window's
    // status line speaks of its own buttons).
    if (report.value(QLatin1String("error")) == QLatin1String("setupIncomplete")) {
        for (const QJsonValue value : report.value(QLatin1String("checks")).toArray()) {
            // Rows that passed are left out, so only steps still to do stand above the closing
            // line. A row without a state counts as not passed and is shown.
            if (value.toObject().value(QLatin1String("state")) != QLatin1String("passed"))
                lines << checkLine(value.toObject());
        }
        lines << report.value(QLatin1String("message")).toString() +
                     QStringLiteral("; do the steps above, then run: sandlark start");
        return;
    }
    lines << report.value(QLatin1String("status")).toString();
    const QJsonValue recovery = report.value(QLatin1String("recovery"));
    // The recovery is added only if it is a string, so a null or absent one leaves no blank line.
    if (recovery.isString())
        lines << recovery.toString();
    appendMissingDevices(report, lines);
    // Candidates come last, below the status that introduces them, one line each with the selector
    // that can be given on the command line.
    for (const QJsonValue candidate : report.value(QLatin1String("candidates")).toArray())
        lines << candidateLine(candidate.toObject());
}

void appendDevices(const QJsonObject& report, QStringList& lines)
{
    const QJsonArray devices = report.value(QLatin1String("devices")).toArray();
    // Says so in words, because empty output could be taken for a failure. The loop below then
    // adds nothing.
    if (devices.isEmpty())
        lines << QStringLiteral("No available simulators");
    for (const QJsonValue value : devices) {
        const QJsonObject device = value.toObject();
        const bool selected = device.value(QLatin1String("selected")).toBool();
        // Unselected devices get two spaces where the selected one has "* ", so the names stay in
        // one column.
        lines << (selected ? QStringLiteral("* ") : QStringLiteral("  ")) + deviceLine(device);
    }
}

void appendProjects(const QJsonObject& report, QStringList& lines)
{
    const QJsonArray projects = report.value(QLatin1String("projects")).toArray();
    if (projects.isEmpty())
        lines << QStringLiteral("No saved projects");
    for (const QJsonValue value : projects) {
        const QJsonObject project = value.toObject();
        QStringList parts{project.value(QLatin1String("name")).toString(),
                          project.value(QLatin1String("address")).toString()};
        QStringList devices;
        for (const QJsonValue device : project.value(QLatin1String("devices")).toArray())
            devices << projectDeviceLine(device.toObject());
        // A project without devices of its own still gets a text here, so the third part of the
        // line is always about devices.
        parts << (devices.isEmpty() ? QStringLiteral("the last device used") : devices.join(QStringLiteral(", ")));
        const qsizetype rules = project.value(QLatin1String("pageRules")).toArray().size();
        if (rules > 0)
            parts << (rules == 1 ? QStringLiteral("1 page rule") : QStringLiteral("%1 page rules").arg(rules));
        // Parts are joined by two spaces, because names and addresses may hold single ones: "Shop
        // localhost:3000  Tablet (18), Phone  2 page rules". The rules are left out when there are
        // none.
        lines << parts.join(QStringLiteral("  "));
    }
    // Counted apart from the list, so the line can also follow "No saved projects" when none of
    // the stored ones could be read.
    const int unreadable = report.value(QLatin1String("unreadable")).toInt();
    if (unreadable > 0)
        lines << (unreadable == 1 ? QStringLiteral("1 stored project could not be read; it is kept as it was stored")
                                  : QStringLiteral("%1 stored projects could not be read; they are kept as they were "
                                                   "stored")
                                        .arg(unreadable));
}

void appendChecks(const QJsonObject& report, QStringList& lines)
{
    // Lists each row, passed or not, unlike a start refused for the setup, which shows only the
    // open ones.
    for (const QJsonValue value : report.value(QLatin1String("checks")).toArray())
        lines << checkLine(value.toObject());
    // A report without "ready" reads as false and gets the closing line with the steps, so setup
    // is never called ready by omission.
    lines << (report.value(QLatin1String("ready")).toBool()
                  ? QStringLiteral("Setup ready")
                  : report.value(QLatin1String("message")).toString() +
                        QStringLiteral("; do the steps above, then run: sandlark check"));
    const QJsonValue state = report.value(QLatin1String("simulatedMacState"));
    if (state.isString())
        lines << QStringLiteral("Simulated Mac state file: %1").arg(state.toString());
}

void appendCertificates(const QJsonObject& report, QStringList& lines)
{
    const QJsonArray certificates = report.value(QLatin1String("certificates")).toArray();
    if (certificates.isEmpty())
        lines << QStringLiteral("No development certificates are trusted");
    for (const QJsonValue value : certificates) {
        const QJsonObject certificate = value.toObject();
        // The first ten characters of an ISO 8601 time are its date, YYYY-MM-DD; the time of day
        // is dropped. A shorter text is printed whole.
        lines << QStringLiteral("%1  SHA-256 %2  expires %3")
                     .arg(certificate.value(QLatin1String("subject")).toString(),
                          certificate.value(QLatin1String("fingerprint")).toString(),
                          certificate.value(QLatin1String("expiresAt")).toString().left(10));
    }
    // Independent of the list above, so the hint also appears when no certificate is trusted yet.
    // The path goes in twice, the second time in quotes so that a path with spaces can be pasted
    // as one argument.
    const QJsonValue mkcert = report.value(QLatin1String("mkcertAuthority"));
    if (mkcert.isString())
        lines << QStringLiteral("mkcert's authority: %1 (trust it with: sandlark certificate add \"%1\")")
                     .arg(mkcert.toString());
}

// Device and address are printed as "none" when absent, so those lines are always there, while the
// inspected page, the location and the recovery appear only when the report has them.
void appendStatus(const QJsonObject& report, QStringList& lines)
{
    lines << QStringLiteral("Phase: %1").arg(report.value(QLatin1String("phaseName")).toString());
    const QJsonValue device = report.value(QLatin1String("device"));
    lines
        << QStringLiteral("Device: %1").arg(device.isObject() ? deviceLine(device.toObject()) : QStringLiteral("none"));
    const QJsonValue address = report.value(QLatin1String("address"));
    lines << QStringLiteral("Address: %1").arg(address.isString() ? address.toString() : QStringLiteral("none"));
    const QJsonValue inspected = report.value(QLatin1String("inspectedPage"));
    if (inspected.isString())
        lines << QStringLiteral("Inspecting: %1").arg(inspected.toString());
    const QJsonValue location = report.value(QLatin1String("location"));
    if (location.isObject())
        lines << QStringLiteral("Location: %1").arg(location.toObject().value(QLatin1String("name")).toString());
    lines << QStringLiteral("Status: %1").arg(report.value(QLatin1String("status")).toString());
    const QJsonValue recovery = report.value(QLatin1String("recovery"));
    if (recovery.isString())
        lines << QStringLiteral("Recovery: %1").arg(recovery.toString());
}

// The status comes first and each file follows on its own indented line. With no captures in the
// report, the status stands alone.
void appendCaptures(const QJsonObject& report, QStringList& lines)
{
    lines << report.value(QLatin1String("status")).toString();
    for (const QJsonValue value : report.value(QLatin1String("captures")).toArray())
        lines << QStringLiteral("  ") + value.toObject().value(QLatin1String("path")).toString();
}

} // namespace

QString CommandOutput::text(ControlCommand command, const QJsonObject& outside)
{
    // Each member is one line (or one part of a line) of its own.
    const QJsonObject report = TerminalText::plain(outside);
    // The order of the tests matters. A check that has rows shows them even if the report also
    // holds an error; for the rest, an error goes before the command's own layout, so a failed
    // "devices" is not printed as an empty list. A devices or projects report without its array
    // falls through to the status lines.
    QStringList lines;
    if (command == ControlCommand::check && report.contains(QLatin1String("checks")))
        appendChecks(report, lines);
    else if (report.contains(QLatin1String("error")))
        appendStatusAndRecovery(report, lines);
    else if (command == ControlCommand::devices && report.contains(QLatin1String("devices")))
        appendDevices(report, lines);
    else if (command == ControlCommand::projects && report.contains(QLatin1String("projects")))
        appendProjects(report, lines);
    else if (command == ControlCommand::status)
        appendStatus(report, lines);
    else if (command == ControlCommand::capture || command == ControlCommand::recordStart ||
             command == ControlCommand::recordStop)
        appendCaptures(report, lines);
    else if (command == ControlCommand::certificateList)
        appendCertificates(report, lines);
    else
        appendStatusAndRecovery(report, lines);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Works on the report as given, without TerminalText::plain, so a program that reads it gets the
// strings unchanged. Indented output from QJsonDocument already ends with a line break, so none is
// added here as it is in text.
QString CommandOutput::json(const QJsonObject& report)
{
    return QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Indented));
}

} // namespace sandlark
