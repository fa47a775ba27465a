// The gazetteer's answers beside libgeonames' own query: the same places, in the same order.
#include "platform/geonames/GeonamesPlaceSearch.h"

#include "support/RunSync.h"

#include <geonames.h>

#include <gtest/gtest.h>

using namespace sandlark;
using sandlark::testing::runSync;

namespace {

// Past its first few hundred suggestions the library's own order varies from one query to the next.
constexpr std::size_t comparedSuggestions = 400;

std::vector<int> firstOf(std::vector<int> answer)
{
    answer.resize(std::min(answer.size(), comparedSuggestions));
    return answer;
}

std::vector<int> libraryAnswer(const QString& query)
{
    guint length = 0;
    gint* indices = geonames_query_cities_sync(query.toUtf8().constData(), GEONAMES_QUERY_DEFAULT, &length,
                                               nullptr, nullptr);
    std::vector<int> answer(indices, indices + length);
    g_free(indices);
    return answer;
}

std::vector<int> searchAnswer(GeonamesPlaceSearch& search, ManualScheduler& scheduler, const QString& query)
{
    std::vector<int> answer;
    for (const PlaceCompletion& completion : runSync(scheduler, search.completions(query)))
        answer.push_back(completion.resolutionKey.toInt());
    return answer;
}

} // namespace

TEST(GeonamesLibraryOrderTest, AnswersAsTheLibraryDoes)
{
    // What people type: growing prefixes, several words, accents with and without, punctuation and
    // spacing, words out of order, and nothing at all.
    const QString queries[] = {
        "Bar", "Barc", "Barcelona", "berl", "BERLIN", "Lon", "London", "Par", "Pari", "Tok", "Mun",
        "Munich", "York", "new york", "New Y", "San Fr", "San Francisco", "san jo", "los ang", "Los Ángeles",
        "sao", "São", "são paulo", "Zür", "Zurich", "Kraków", "Krakow", "Frankfurt am", "am main", "de la",
        "rio de", "Ciud", "Kara", "Sant", "Saint", "St.", "port", "Mex", "Syd", "Melb", "Cape T", "Hong K",
        "Barc,", "  barc  ", "barcelona spain", "bárc", "Zzxqvw", "-", "", "   ",
    };
    ManualScheduler scheduler;
    GeonamesPlaceSearch search(scheduler);
    for (const QString& query : queries) {
        SCOPED_TRACE(query.toStdString());
        EXPECT_EQ(firstOf(searchAnswer(search, scheduler, query)), firstOf(libraryAnswer(query)));
    }
}

TEST(GeonamesLibraryOrderTest, OneOrTwoLettersAlsoFindThemInsideWords)
{
    ManualScheduler scheduler;
    GeonamesPlaceSearch search(scheduler);
    struct Case {
        QString query;
        QString place; // no word of its name begins with the query
    };
    const Case cases[] = {{"o", "San Diego"}, {"as", "St. Thomas"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const QList<PlaceCompletion> found = runSync(scheduler, search.completions(c.query));
        EXPECT_TRUE(std::any_of(found.cbegin(), found.cend(), [&](const PlaceCompletion& f) { return f.title == c.place; }));
    }
}
