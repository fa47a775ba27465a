/*
 * Loads libgeonames at run time and fills a table of pointers to its functions. The work is done
 * on the first call of get() and its outcome is kept, be it a full table or a problem text.
 * Callers meet the problem as an exception, so a reference they receive has all its pointers set.
 */
#include "platform/geonames/GeonamesLibrary.h"

#include "platform/PlaceSearchError.h"

#include <QLibrary>

namespace sandlark {

namespace {

template <typename Function> void find(QLibrary& library, const char* name, Function& function, QString& missing)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    // Only the first absent name is reported; later ones leave the text alone.
    if (!function && missing.isEmpty())
        missing = QStringLiteral("libgeonames has no %1").arg(QLatin1String(name));
}

// The loaded library's functions, or why there are none.
struct Loaded {
    GeonamesLibrary functions;
    QString problem;
};

Loaded load()
{
    Loaded loaded;
    // Never unloaded: its data and threads live as long as the process.
    QLibrary library(QStringLiteral("geonames"), 0);
    // Set before load(), which applies the hints; the pointers found below outlive this local
    // object.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        loaded.problem = library.errorString();
        return loaded;
    }
    GeonamesLibrary& f = loaded.functions;
    QString& missing = loaded.problem;
    find(library, "geonames_get_n_cities", f.getCityCount, missing);
    find(library, "geonames_get_city", f.getCity, missing);
    find(library, "geonames_city_free", f.freeCity, missing);
    find(library, "geonames_city_get_name", f.cityName, missing);
    find(library, "geonames_city_get_state", f.cityState, missing);
    find(library, "geonames_city_get_country", f.cityCountry, missing);
    find(library, "geonames_city_get_population", f.cityPopulation, missing);
    find(library, "geonames_city_get_latitude", f.cityLatitude, missing);
    find(library, "geonames_city_get_longitude", f.cityLongitude, missing);
    find(library, "geonames_query_cities_sync", f.queryCities, missing);
    return loaded;
}

} // namespace

const GeonamesLibrary& GeonamesLibrary::get()
{
    // load() returns its problem instead of throwing: a throw here would leave the static
    // uninitialised, and the next call would load again.
    static const Loaded loaded = load();
    if (!loaded.problem.isEmpty())
        throw PlaceSearchError::searchFailed(QStringLiteral("The gazetteer cannot be loaded: %1").arg(loaded.problem));
    return loaded.functions;
}

} // namespace sandlark
