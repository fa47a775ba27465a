#pragma once

#include <geonames.h>

#include <QString>

namespace sandlark {

// The functions of libgeonames that the place search calls, found in the library once it is loaded. The
// library is loaded when the place search first needs it, not with the program: it brings GIO and its
// dependencies, which the window's first drawing does not need.
struct GeonamesLibrary {
    decltype(&geonames_get_n_cities) getCityCount = nullptr;
    decltype(&geonames_get_city) getCity = nullptr;
    decltype(&geonames_city_free) freeCity = nullptr;
    decltype(&geonames_city_get_name) cityName = nullptr;
    decltype(&geonames_city_get_state) cityState = nullptr;
    decltype(&geonames_city_get_country) cityCountry = nullptr;
    decltype(&geonames_city_get_population) cityPopulation = nullptr;
    decltype(&geonames_city_get_latitude) cityLatitude = nullptr;
    decltype(&geonames_city_get_longitude) cityLongitude = nullptr;
    decltype(&geonames_query_cities_sync) queryCities = nullptr;

    // Loads the library (once per process) and finds its functions; PlaceSearchError::searchFailed, with
    // the loader's reason, when it cannot. Thread-safe.
    static const GeonamesLibrary& get();
};

} // namespace sandlark
