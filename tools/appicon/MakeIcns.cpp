// Makes the macOS application icon (an .icns file) from Sandlark's SVG icon:
//     sandlark-make-icns AppIcon.svg Sandlark.icns
// An .icns file is the tag "icns" and its total length, then one entry per size: a four-letter type, the
// entry's length (both big-endian, the length counting its 8-byte header) and a PNG image.
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <cstdio>

namespace {

struct IconSize {
    const char* type;
    int pixels;
};

constexpr IconSize iconSizes[] = {{"icp4", 16},  {"icp5", 32},  {"icp6", 64},  {"ic07", 128},
                                  {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}};

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The icon drawn at that size, as PNG; empty when it cannot be drawn.
QByteArray renderedPng(const QString& svgPath, int pixels)
{
    QImageReader reader(svgPath);
    reader.setScaledSize(QSize(pixels, pixels));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

int main(int argc, char** argv)
{
    // Images are drawn without a screen: the application object only finds the image plugins.
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: sandlark-make-icns ICON.svg OUTPUT.icns\n", stderr);
        return 2;
    }
    QByteArray entries;
    for (const IconSize& size : iconSizes) {
        const QByteArray png = renderedPng(arguments[1], size.pixels);
        if (png.isEmpty()) {
            std::fprintf(stderr, "sandlark-make-icns: cannot draw %s\n", qPrintable(arguments[1]));
            return 1;
        }
        entries += QByteArray(size.type) + bigEndian(quint32(png.size() + 8)) + png;
    }
    QFile output(arguments[2]);
    if (!output.open(QIODevice::WriteOnly) ||
        output.write(QByteArray("icns") + bigEndian(quint32(entries.size() + 8)) + entries) < 0) {
        std::fprintf(stderr, "sandlark-make-icns: cannot write %s\n", qPrintable(arguments[2]));
        return 1;
    }
    return 0;
}
