#pragma once

#include "core/Async.h"
#include "core/Coordinate.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace sandlark {

// One suggestion of the place search: what the user sees, plus what the search needs to resolve it.
struct PlaceCompletion {
    QString title;
    QString subtitle;
    QVariant resolutionKey;
    bool operator==(const PlaceCompletion&) const = default;
};

struct ResolvedPlace {
    QString name;
    Coordinate coordinate;
    bool operator==(const ResolvedPlace&) const = default;
};

// A local search for places by name. Queries never block the UI thread.
class PlaceSearch {
public:
    virtual ~PlaceSearch() = default;
    // Suggestions for the typed text, best first. Fails with an Error when the search fails.
    virtual Task<QList<PlaceCompletion>> completions(QString query) = 0;
    // The place a suggestion stands for; fails with an Error when it cannot be resolved.
    virtual Task<ResolvedPlace> resolve(PlaceCompletion completion) = 0;
};

} // namespace sandlark
