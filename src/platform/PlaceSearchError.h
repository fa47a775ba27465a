#pragma once

#include "core/Error.h"

#include <QString>

namespace sandlark {

// Why a place search gave no answer.
class PlaceSearchError : public Error {
public:
    enum class Kind {
        searchFailed, // the search service itself failed; carries its reason
        notFound,     // a suggestion that no longer stands for any place
    };

    static PlaceSearchError searchFailed(QString reason)
    {
        return PlaceSearchError(Kind::searchFailed, std::move(reason));
    }
    static PlaceSearchError notFound() { return PlaceSearchError(Kind::notFound, {}); }

    Kind kind() const { return m_kind; }
    const QString& reason() const { return m_reason; }
    QString description() const override;

private:
    PlaceSearchError(Kind kind, QString reason) : m_kind(kind), m_reason(std::move(reason)) {}

    Kind m_kind;
    QString m_reason;
};

} // namespace sandlark
