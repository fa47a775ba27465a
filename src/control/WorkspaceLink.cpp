/*
 * Recognises start links, parses them and turns the result into a control request. isLink looks
 * only at the prefix, so parse may still refuse what it accepts.
 */
#include "control/WorkspaceLink.h"

#include <QUrl>
#include <QUrlQuery>

namespace sandlark {

namespace {

const QString scheme = QStringLiteral("sandlark");

std::optional<QString> queryValue(const QUrlQuery& query, const QString& key)
{
    if (!query.hasQueryItem(key))
        return std::nullopt;
    // Decoding comes after the query is split, so %26 inside a value becomes "&" without starting
    // a new item. A value of blanks counts as left out.
    const QString value = query.queryItemValue(key, QUrl::FullyDecoded).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

bool WorkspaceLink::isLink(const QString& text)
{
    return text.startsWith(scheme + QLatin1Char(':'), Qt::CaseInsensitive);
}

QString WorkspaceLink::expectedForm()
{
    return QStringLiteral("sandlark://start?url=ADDRESS&device=NAME-OR-UDID");
}

std::optional<WorkspaceLink> WorkspaceLink::parse(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(scheme, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (url.host() != QLatin1String("start") || !(url.path().isEmpty() || url.path() == QLatin1String("/")))
        return std::nullopt;
    const QUrlQuery query(url);
    return WorkspaceLink{queryValue(query, QStringLiteral("url")), queryValue(query, QStringLiteral("device"))};
}

ControlRequest WorkspaceLink::startRequest() const
{
    ControlRequest request;
    request.command = ControlCommand::start;
    request.url = url;
    request.device = device;
    return request;
}

} // namespace sandlark
