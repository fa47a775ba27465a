/*
 * Builds the decoding errors through one named function per kind and gives each a text for the
 * user.
 */
#include "core/JSONDecodingError.h"

namespace sandlark {

JSONDecodingError::JSONDecodingError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}

JSONDecodingError JSONDecodingError::dataCorrupted(QString detail)
{
    return JSONDecodingError(Kind::dataCorrupted, std::move(detail));
}

JSONDecodingError JSONDecodingError::keyNotFound(QString detail)
{
    return JSONDecodingError(Kind::keyNotFound, std::move(detail));
}

JSONDecodingError JSONDecodingError::typeMismatch(QString detail)
{
    return JSONDecodingError(Kind::typeMismatch, std::move(detail));
}

// Bad syntax and a wrong type share one text, and only a missing member gets its own. The detail
// is left out here and is read through detail().
QString JSONDecodingError::description() const
{
    if (m_kind == Kind::keyNotFound)
        return QStringLiteral("The data couldn\u2019t be read because it is missing.");
    return QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format.");
}

} // namespace sandlark
