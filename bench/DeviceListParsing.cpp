// Parsing and sorting a device list as simctl prints it: 1.28 MB (2,000 records) and ten times that
// (20,000 records, 12.8 MB) in the same run, so that their ratio shows how the cost grows with the list.
// Beside it, the baseline of Qt's JSON reader alone on the same texts. Run with --benchmark_repetitions to
// see the spread (the "worst" line is the slowest repetition); the target is 10x at most 11 times 1x, and
// 1x at most 7 ms.
#include "core/SimulatorDeviceParser.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <vector>

namespace {

using namespace sandlark;

QByteArray deviceList(int runtimes, int devicesPerRuntime) {
    const QStringList models{"iPhone %1",         "iPhone %1 Pro",
                             "iPhone %1 Pro Max", "iPad Air (%1th generation)",
                             "iPad mini (A%1)",   "iPhone SE (%1rd generation)"};
    QJsonObject devices;
    for (int r = 0; r < runtimes; ++r) {
        const QString runtime =
            r % 5 == 4 ? QStringLiteral("com.apple.CoreSimulator.SimRuntime.watchOS-%1-%2").arg(9 + r).arg(r % 3)
                       : QStringLiteral("com.apple.CoreSimulator.SimRuntime.iOS-%1-%2").arg(15 + r / 3).arg(r % 3);
        QJsonArray records;
        for (int d = 0; d < devicesPerRuntime; ++d) {
            const QString udid = QStringLiteral("%1-%2-4A5B-8C9D-0E1F2A3B4C5D")
                                     .arg(r, 8, 16, QLatin1Char('0'))
                                     .arg(d, 4, 16, QLatin1Char('0'));
            records.append(QJsonObject{
                {"udid", udid},
                {"name", models[d % models.size()].arg(8 + d % 13)},
                {"state", d % 97 == 0 ? "Booted" : "Shutdown"},
                {"isAvailable", d % 31 != 0},
                {"deviceTypeIdentifier", "com.apple.CoreSimulator.SimDeviceType.iPhone-16-Pro"},
                {"dataPath", "/Users/someone/Library/Developer/CoreSimulator/Devices/" + udid + "/data"},
                {"dataPathSize", 18446744 + d},
                {"logPath", "/Users/someone/Library/Logs/CoreSimulator/" + udid},
                {"lastBootedAt", "2025-01-15T10:2" + QString::number(d % 10) + ":00Z"},
            });
        }
        devices.insert(runtime, records);
    }
    return QJsonDocument(QJsonObject{{"devices", devices}}).toJson();
}

void BM_ParseAndSortDeviceList(benchmark::State& state) {
    const int scale = int(state.range(0));
    const QByteArray json = deviceList(20 * scale, 100);
    std::size_t kept = 0;
    for (auto _ : state) {
        const QList<SimulatorDevice> devices = SimulatorDeviceParser::availableIOSDevices(json);
        kept = std::size_t(devices.size());
        benchmark::DoNotOptimize(devices.data());
    }
    state.counters["bytes"] = double(json.size());
    state.counters["records"] = 2000.0 * scale;
    state.counters["kept"] = double(kept);
}
// The worst repetition, beside Google Benchmark's mean and median.
double worstOf(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

BENCHMARK(BM_ParseAndSortDeviceList)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("worst", worstOf);

// The baseline: Qt reading the same JSON text into a document, nothing else.
void BM_ReadJsonOnly(benchmark::State& state) {
    const QByteArray json = deviceList(20 * int(state.range(0)), 100);
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(json);
        benchmark::DoNotOptimize(document.isObject());
    }
    state.counters["bytes"] = double(json.size());
}
BENCHMARK(BM_ReadJsonOnly)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->ComputeStatistics("worst", worstOf);

} // namespace

BENCHMARK_MAIN();
