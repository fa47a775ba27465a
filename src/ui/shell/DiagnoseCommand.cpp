/*
 * Collects the diagnostic report in a coroutine, writes it as JSON and turns the outcome into the
 * exit status. The coroutine works through pointers into the frame of runDiagnose, so that
 * function must stay until the task is done.
 */
#include "ui/shell/DiagnoseCommand.h"

#include "app/DiagnosticReport.h"
#include "ui/shell/Composition.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace sandlark {

namespace {

// Why the report could not be written, if it could not.
std::optional<QString> write(const QByteArray& report, const std::optional<QString>& output)
{
    if (!output) {
        QTextStream(stdout) << report;
        return std::nullopt;
    }
    QSaveFile file(*output);
    // The size comparison catches a short write. QSaveFile replaces the target only in commit(),
    // so a failure before it leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(report) != report.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

Task<void> diagnose(const Composition* composition, CommandLine::Diagnose options, int* status)
{
    DiagnosticReport report(composition->diagnosticSources());
    const QJsonObject collected = co_await report.collect(options.withTitles);
    const std::optional<QString> failure = write(QJsonDocument(collected).toJson(), options.output);
    if (failure)
        QTextStream(stderr) << "sandlark: the report could not be written to " << *options.output << ": " << *failure
                            << '\n';
    else if (options.output)
        QTextStream(stderr) << "The report is in " << *options.output << ".\n";
    *status = failure ? 1 : 0;
    QCoreApplication::exit(*status);
}

} // namespace

int runDiagnose(const CommandLine& line)
{
    const Composition composition(line.launch, Composition::Mode::headless);
    int status = 1;
    TaskScope scope;
    const TaskHandle running = scope.spawn(diagnose(&composition, line.diagnose, &status));
    // QCoreApplication::exit() has no effect before the loop runs, so after a task that finished
    // inside spawn(), exec() would wait for an exit that has already passed.
    if (!running.isDone())
        QCoreApplication::exec();
    return status;
}

} // namespace sandlark
