#include "core/RouteFileReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace sandlark::RouteFileReader {

namespace {

// The encoding of a text by its byte order mark, or by where the zero bytes of its first (ASCII)
// character fall when it has none.
QStringConverter::Encoding encodingOf(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0))
        return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF") || (bytes.size() >= 2 && bytes[0] == 0 && bytes[1] != 0))
        return QStringConverter::Utf16BE;
    return QStringConverter::Utf8;
}

// The first character that is not white space or a byte order mark.
QChar firstSignificantCharacter(const QByteArray& bytes)
{
    QStringDecoder decoder(encodingOf(bytes));
    const QString start = decoder.decode(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 4096)));
    for (const QChar c : start) {
        if (!c.isSpace() && c != QChar::ByteOrderMark)
            return c;
    }
    return {};
}

// The GeoJSON reader takes UTF-8 without a byte order mark.
QByteArray asUtf8(const QByteArray& bytes)
{
    const QStringConverter::Encoding encoding = encodingOf(bytes);
    if (encoding == QStringConverter::Utf8)
        return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    QString text = QStringDecoder(encoding)(bytes);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text.toUtf8();
}

} // namespace

Route read(const QByteArray& bytes, const QString& fileName, WorkControl* control)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("gpx"))
        return readGpx(bytes, control);
    if (suffix == QLatin1String("geojson") || suffix == QLatin1String("json"))
        return readGeoJson(asUtf8(bytes), control);
    const QChar first = firstSignificantCharacter(bytes);
    if (first == u'<')
        return readGpx(bytes, control);
    if (first == u'{')
        return readGeoJson(asUtf8(bytes), control);
    throw RouteFileError::unknownFormat();
}

Route readFile(const QString& path, WorkControl* control)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RouteFileError::unreadableFile(file.errorString());
    if (file.size() > maxFileBytes)
        throw RouteFileError::unreadableFile(QStringLiteral("it is larger than 64 MB"));
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes)
        throw RouteFileError::unreadableFile(QStringLiteral("it is larger than 64 MB"));
    if (control)
        control->checkpoint();
    return read(bytes, path, control);
}

} // namespace sandlark::RouteFileReader
