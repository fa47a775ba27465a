// Frames of the location map at 1440 x 900: while panning (a drag, one frame per mouse move) and right after a
// zoom step, each beside its baseline measured in the same run: the same view drawn afresh from the base map
// data, as every frame was drawn before the base layer was kept. Reports the median and the worst frame.
// After each frame the event loop takes one turn, as it does between two mouse moves (the map draws the tiles
// just outside the view then): a frame's figure is its drawing and that turn together, and the turn alone is
// reported too. Last, the same pans with the street layer on (tiles from memory), reported on their own.
//
// Usage: bench_map_frames [pan frames per scene]   (runs offscreen unless QT_QPA_PLATFORM says otherwise)
#include "map/BaseMap.h"
#include "map/MapPainter.h"
#include "map/MapPlaces.h"
#include "map/StreetTileLayer.h"
#include "platform/MapTileClient.h"
#include "ui/location/LocationMapView.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace sandlark {
namespace {

const QSize frameSize(1440, 900);

struct Scene {
    const char* name;
    Coordinate center;
    double zoom;
};

const Scene scenes[] = {
    {"opening view, Barcelona", LocationMapView::initialCenter, 11.6},
    {"city, Tokyo", {35.6762, 139.6503}, 12},
    {"country, Spain", {40.2, -3.7}, 6},
    {"world", {20, 0}, 2},
};

struct Stats {
    double median = 0;
    double worst = 0;
};

Stats statsOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    const double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {median, values.back()};
}

double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The whole widget (map, overlays, controls, zoom buttons) into an image, as the window would show it.
double timeFrame(LocationMapView& map, QImage& image)
{
    QElapsedTimer timer;
    timer.start();
    map.render(&image);
    return milliseconds(timer);
}

// One turn of the event loop right after a frame: what the frame left to do before the next input is seen.
double timeTurn()
{
    QElapsedTimer timer;
    timer.start();
    QApplication::processEvents();
    return milliseconds(timer);
}

// The base map drawn afresh for the same view: the cost each frame had when nothing was kept.
double timeBaseline(const LocationMapView& map, const BaseMap& baseMap, QImage& image)
{
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&image);
    MapPainter::drawBaseMap(painter, map.viewport(), &baseMap);
    painter.end();
    return milliseconds(timer);
}

void sendMouse(LocationMapView& map, QEvent::Type type, QPointF position)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, map.mapToGlobal(position), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&map, &event);
}

void place(LocationMapView& map, const Scene& scene)
{
    map.syncAnnotation(scene.center, QUuid::createUuid(), true);
    while (map.isAnimating())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // Whole steps of the zoom buttons, as near to the scene's zoom as they come.
    const long steps = std::lround(scene.zoom - map.viewport().zoom());
    for (long i = 0; i < std::labs(steps); ++i) {
        if (steps > 0)
            map.zoomIn();
        else
            map.zoomOut();
    }
}

void printRow(const char* what, const Scene& scene, const Stats& frame, const Stats& baseline)
{
    std::printf("%-10s %-26s frame median %7.3f ms  worst %7.3f ms | baseline median %7.3f ms  worst %7.3f ms | "
                "ratio %.3f\n",
                what, scene.name, frame.median, frame.worst, baseline.median, baseline.worst,
                baseline.median > 0 ? frame.median / baseline.median : 0.0);
}

void panScene(LocationMapView& map, const BaseMap& baseMap, const Scene& scene, int frames, QImage& image,
              std::vector<double>& allPanFrames, std::vector<double>& idleTurns, const char* what = "pan")
{
    place(map, scene);
    QApplication::processEvents();
    timeFrame(map, image); // the first frame at a new zoom draws the whole view: that is the zoom step's cost
    QApplication::processEvents();
    std::vector<double> frameTimes;
    std::vector<double> baselineTimes;
    int framesThatDrewTiles = 0;
    QPointF pointer(frameSize.width() * 0.8, frameSize.height() * 0.7);
    sendMouse(map, QEvent::MouseButtonPress, pointer);
    for (int i = 0; i < frames; ++i) {
        pointer += QPointF(i % 200 < 100 ? -7 : 7, i % 120 < 60 ? -3 : 3);
        sendMouse(map, QEvent::MouseMove, pointer);
        const int drawnBefore = map.baseLayer().tilesDrawn();
        const double drawing = timeFrame(map, image);
        if (map.baseLayer().tilesDrawn() != drawnBefore)
            ++framesThatDrewTiles;
        const double turn = timeTurn();
        frameTimes.push_back(drawing + turn);
        idleTurns.push_back(turn);
        baselineTimes.push_back(timeBaseline(map, baseMap, image));
        QApplication::processEvents();
    }
    sendMouse(map, QEvent::MouseButtonRelease, pointer);
    allPanFrames.insert(allPanFrames.end(), frameTimes.begin(), frameTimes.end());
    printRow(what, scene, statsOf(frameTimes), statsOf(baselineTimes));
    std::printf("           %d of %d pan frames had to draw a tile themselves\n", framesThatDrewTiles, frames);
}

void zoomScene(LocationMapView& map, const BaseMap& baseMap, const Scene& scene, QImage& image,
               std::vector<double>& allZoomFrames)
{
    place(map, scene);
    QApplication::processEvents();
    timeFrame(map, image);
    std::vector<double> frameTimes;
    std::vector<double> baselineTimes;
    for (int i = 0; i < 12; ++i) {
        if (i % 2 == 0)
            map.zoomIn();
        else
            map.zoomOut();
        const double drawing = timeFrame(map, image);
        frameTimes.push_back(drawing + timeTurn());
        baselineTimes.push_back(timeBaseline(map, baseMap, image));
        QApplication::processEvents();
    }
    allZoomFrames.insert(allZoomFrames.end(), frameTimes.begin(), frameTimes.end());
    printRow("zoom step", scene, statsOf(frameTimes), statsOf(baselineTimes));
}

// A tile server in memory that answers at once with one picture: the street layer's drawing, without a network.
class MemoryTileClient final : public MapTileClient {
public:
    MemoryTileClient()
    {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(0xF2, 0xEF, 0xE9));
        QPainter painter(&tile);
        painter.setPen(QPen(Qt::white, 6));
        for (int i = 0; i < 256; i += 32)
            painter.drawLine(0, i, 256, 256 - i);
        painter.end();
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
    }
    Task<HttpResponse> fetch(QUrl) override { co_return HttpResponse{200, m_png}; }

private:
    QByteArray m_png;
};

} // namespace
} // namespace sandlark

int main(int argc, char** argv)
{
    using namespace sandlark;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int frames = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 600;

    QElapsedTimer loading;
    loading.start();
    const std::shared_ptr<const BaseMap> baseMap = BaseMap::loadBundled();
    std::printf("loading the base map: %.1f ms\n", milliseconds(loading));
    {
        QFile file(QStringLiteral(":/basemap/places.bin"));
        const QByteArray places = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QElapsedTimer parsing;
        parsing.start();
        const std::optional<MapPlaces> parsed = MapPlaces::parse(places);
        std::printf("  of which reading the places: %.1f ms (%lld places)\n", milliseconds(parsing),
                    parsed ? static_cast<long long>(parsed->all().size()) : 0LL);
    }

    LocationMapView map(baseMap);
    map.resize(frameSize);
    map.show();
    QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);

    std::vector<double> panFrames;
    std::vector<double> zoomFrames;
    std::vector<double> idleTurns;
    for (const Scene& scene : scenes)
        panScene(map, *baseMap, scene, frames, image, panFrames, idleTurns);
    for (const Scene& scene : scenes)
        zoomScene(map, *baseMap, scene, image, zoomFrames);

    // The street layer on, its tiles answered from memory (each decoded once, when it first comes into view):
    // reported beside the rest, not counted in the totals below.
    QtScheduler scheduler;
    MemoryTileClient tiles;
    map.setStreetLayer(std::make_unique<StreetTileLayer>(tiles, scheduler, StreetTileSource::standard()));
    map.findChild<QToolButton*>(QStringLiteral("streetsButton"))->setChecked(true);
    std::vector<double> streetFrames;
    std::vector<double> streetIdle;
    for (const Scene& scene : scenes)
        panScene(map, *baseMap, scene, frames, image, streetFrames, streetIdle, "pan+street");

    const Stats pan = statsOf(panFrames);
    const Stats zoom = statsOf(zoomFrames);
    const Stats idle = statsOf(idleTurns);
    std::printf("pan_frame_ms median=%.3f worst=%.3f (target 2)\n", pan.median, pan.worst);
    std::printf("zoom_step_ms median=%.3f worst=%.3f (target 16)\n", zoom.median, zoom.worst);
    std::printf("idle_turn_ms median=%.3f worst=%.3f\n", idle.median, idle.worst);
    const Stats streets = statsOf(streetFrames);
    std::printf("street_pan_frame_ms median=%.3f worst=%.3f\n", streets.median, streets.worst);
    return 0;
}
