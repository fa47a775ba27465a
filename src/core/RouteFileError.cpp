/*
 * Turns the reason for refusing a route file into text for the user. Each factory fixes one kind
 * and fills only the strings that kind uses; description then chooses its sentence by kind and
 * inserts them. Equality compares those strings too, so two errors of one kind differ when their
 * problem or place differs.
 */
#include "core/RouteFileError.h"

namespace sandlark {

RouteFileError::RouteFileError(Kind kind, QString problem, QString where)
    : m_kind(kind), m_problem(std::move(problem)), m_where(std::move(where))
{
}

RouteFileError RouteFileError::unreadableFile(QString reason)
{
    return RouteFileError(Kind::unreadableFile, std::move(reason), {});
}

RouteFileError RouteFileError::unknownFormat()
{
    return RouteFileError(Kind::unknownFormat, {}, {});
}

RouteFileError RouteFileError::malformed(QString problem, QString where)
{
    return RouteFileError(Kind::malformed, std::move(problem), std::move(where));
}

RouteFileError RouteFileError::coordinateOutOfRange(QString problem, QString where)
{
    return RouteFileError(Kind::coordinateOutOfRange, std::move(problem), std::move(where));
}

RouteFileError RouteFileError::noUsablePoint(QString problem)
{
    return RouteFileError(Kind::noUsablePoint, std::move(problem), {});
}

RouteFileError RouteFileError::tooFewWaypoints(qsizetype count)
{
    // The count travels as text in m_problem, so problem() gives "1" for a single waypoint and
    // description inserts it like any other reason.
    return RouteFileError(Kind::tooFewWaypoints, QString::number(count), {});
}

QString RouteFileError::description() const
{
    switch (m_kind) {
    case Kind::unreadableFile:
        return QStringLiteral("The route file could not be opened: ") + m_problem;
    case Kind::unknownFormat:
        return QStringLiteral("The file is neither GPX nor GeoJSON.");
    case Kind::malformed:
        return QStringLiteral("The route file is malformed at ") + m_where + QStringLiteral(": ") + m_problem;
    case Kind::coordinateOutOfRange:
        return QStringLiteral("The route file has a coordinate out of range at ") + m_where + QStringLiteral(": ") +
               m_problem;
    case Kind::noUsablePoint:
        return m_problem.isEmpty() ? QStringLiteral("The route file holds no usable point.")
                                   : QStringLiteral("The route file holds no usable point: ") + m_problem;
    case Kind::tooFewWaypoints:
        return QStringLiteral("A route needs at least two waypoints; the file holds ") + m_problem +
               QStringLiteral(".");
    }
    // Each kind returns above; this covers only a value outside the enumeration.
    return {};
}

std::optional<QString> RouteFileError::recoverySuggestion() const
{
    // For these two kinds the file offers no route to read, so the advice is to choose another;
    // the other kinds give none.
    if (m_kind == Kind::noUsablePoint || m_kind == Kind::unknownFormat)
        return QStringLiteral("Choose a GPX file with a track, a route or waypoints, or a GeoJSON LineString.");
    return std::nullopt;
}

} // namespace sandlark
