/*
 * Paints a device's state into an image in memory and returns it encoded as PNG. The page opened
 * last gives the address and title, and the status bar options give the clock text. These strings
 * go into the pixels first and then into the image's text entries, which have to be set before the
 * image is encoded. The device itself is not changed.
 */
#include "SimulatedScreen.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace sandlark {

namespace {

constexpr int screenWidth = 402;
constexpr int screenHeight = 874;

// The time the status bar shows: the overridden one, else a fixed one (the simulated Mac has no clock).
QString statusBarTime(const QStringList& overrides) {
    // The overrides are a flat list in which a value follows its option: "--time", "9:41" shows
    // 9:41. When "--time" comes last, value() gives an empty text instead of reading past the end.
    const qsizetype index = overrides.indexOf(QStringLiteral("--time"));
    return index >= 0 ? overrides.value(index + 1) : QStringLiteral("10:24");
}

} // namespace

QByteArray simulatedScreenPng(const SimulatedDevice& device) {
    // Without an open page an empty one stands in, so its address is blank and the title is
    // whatever the default is for a blank address.
    const SimulatedPage page = device.pages.isEmpty() ? SimulatedPage{} : device.pages.last();
    const QString title = page.title.isEmpty() ? SimulatedMacState::defaultPageTitle(page.url) : page.title;

    QImage image(screenWidth, screenHeight, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    {
        // The inner block ends the painter before the image is given its texts and saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // This is a copy of the painter's font, so each change takes effect only after another
        // setFont().
        QFont font = painter.font();
        font.setPixelSize(15);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(24, 12, 120, 24), Qt::AlignLeft | Qt::AlignVCenter, statusBarTime(device.statusBarOverrides));
        painter.fillRect(QRect(screenWidth - 56, 18, 32, 12), Qt::black); // the battery

        painter.fillRect(QRect(0, 56, screenWidth, 48), QColor(230, 230, 235)); // the address bar
        painter.drawText(QRect(16, 56, screenWidth - 32, 48), Qt::AlignCenter | Qt::TextSingleLine, page.url);

        font.setPixelSize(22);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(16, 140, screenWidth - 32, 120), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         title);
        font.setPixelSize(15);
        font.setBold(false);
        painter.setFont(font);
        painter.setPen(QColor(90, 90, 95));
        painter.drawText(QRect(16, screenHeight - 60, screenWidth - 32, 40), Qt::AlignCenter | Qt::TextSingleLine,
                         device.name);
    }
    image.setText(QStringLiteral("Device"), device.name);
    image.setText(QStringLiteral("Address"), page.url);
    image.setText(QStringLiteral("Title"), title);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace sandlark
