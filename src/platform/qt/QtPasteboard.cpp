/*
 * Replaces the contents of the application's clipboard with a text or a file, and does nothing
 * when there is no clipboard.
 */
#include "platform/qt/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <memory>

namespace sandlark {

void QtPasteboard::setText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->clear();
    clipboard->setText(text);
}

void QtPasteboard::setFile(const QString& path)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    // A file that Qt cannot read as a picture gives a null image, and then the clipboard holds
    // just its URL.
    const QImage image(path);
    if (!image.isNull())
        data->setImageData(image);
    clipboard->setMimeData(data.release());
}

} // namespace sandlark
