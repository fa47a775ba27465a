#include "core/RouteFileReader.h"

#include <QFile>
#include <QFileInfo>

namespace sandlark::RouteFileReader {

namespace {

// The first character that is not white space or a byte-order mark.
char firstSignificantByte(const QByteArray& bytes)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray text = bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes;
    for (const char c : text) {
        if (!QChar::isSpace(uchar(c)))
            return c;
    }
    return 0;
}

} // namespace

Route read(const QByteArray& bytes, const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("gpx"))
        return readGpx(bytes);
    if (suffix == QLatin1String("geojson") || suffix == QLatin1String("json"))
        return readGeoJson(bytes);
    const char first = firstSignificantByte(bytes);
    if (first == '<')
        return readGpx(bytes);
    if (first == '{')
        return readGeoJson(bytes);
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
    return read(bytes, path);
}

} // namespace sandlark::RouteFileReader
