#pragma once

#include "core/Error.h"

#include <QString>

namespace sandlark {

// Why a route file (GPX or GeoJSON) was refused. `where` names the place in the file: "line 3, column 14"
// for GPX and JSON syntax, or a JSON path such as "features[0].geometry.coordinates[2]".
class RouteFileError : public Error {
public:
    enum class Kind {
        unreadableFile,       // the file could not be opened or is too large
        unknownFormat,        // neither GPX nor GeoJSON
        malformed,            // not well-formed, or a value of the wrong kind
        coordinateOutOfRange, // a latitude beyond ±90 or a longitude beyond ±180
        noUsablePoint,        // well-formed, but nothing to travel along
        tooFewWaypoints,      // a single waypoint
    };

    static RouteFileError unreadableFile(QString reason);
    static RouteFileError unknownFormat();
    static RouteFileError malformed(QString problem, QString where);
    static RouteFileError coordinateOutOfRange(QString problem, QString where);
    // `problem` says what was found instead, when there is more to say.
    static RouteFileError noUsablePoint(QString problem = {});
    static RouteFileError tooFewWaypoints(qsizetype count);

    Kind kind() const { return m_kind; }
    const QString& problem() const { return m_problem; }
    const QString& where() const { return m_where; }

    QString description() const override;
    std::optional<QString> recoverySuggestion() const override;

    bool operator==(const RouteFileError& other) const
    {
        return m_kind == other.m_kind && m_problem == other.m_problem && m_where == other.m_where;
    }

private:
    RouteFileError(Kind kind, QString problem, QString where);

    Kind m_kind;
    QString m_problem;
    QString m_where;
};

} // namespace sandlark
