#pragma once

#include "core/Error.h"

#include <QString>

namespace sandlark {

// Why a JSON text could not be read into the records a parser expects. Parsers fail as a whole with it;
// their callers decide what an unreadable text means.
class JSONDecodingError : public Error {
public:
    enum class Kind {
        dataCorrupted, // not JSON at all (syntax, encoding, nesting too deep)
        keyNotFound,   // a required member is missing
        typeMismatch,  // a member holds a value of another JSON type
    };

    // `detail` names the reader's complaint or the member concerned ("runtimes[2].identifier").
    static JSONDecodingError dataCorrupted(QString detail);
    static JSONDecodingError keyNotFound(QString detail);
    static JSONDecodingError typeMismatch(QString detail);

    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }

    QString description() const override;

    bool operator==(const JSONDecodingError& other) const
    {
        return m_kind == other.m_kind && m_detail == other.m_detail;
    }

private:
    JSONDecodingError(Kind kind, QString detail);

    Kind m_kind;
    QString m_detail;
};

} // namespace sandlark
