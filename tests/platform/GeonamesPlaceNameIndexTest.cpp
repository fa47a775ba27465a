#include "platform/geonames/PlaceNameIndex.h"

#include <gtest/gtest.h>

using namespace sandlark;

namespace {

const std::vector<IndexedPlace> places{
    {"Barcelona", 1'621'537},       // 0
    {"Barcelos", 19'085},           // 1
    {"Barceloneta", 22'322},        // 2
    {"La Barca", 35'219},           // 3
    {"São Paulo", 10'021'295},      // 4
    {"New York", 8'804'190},        // 5
    {"York", 153'717},              // 6
    {"Yorkton", 16'343},            // 7
    {"Yorkville", 18'451},          // 8
    {"Port Elizabeth", 967'677},    // 9
    {"Porto Alegre", 1'372'741},    // 10
    {"Longfeng", 61'862},           // 11: scores 7.5 people below Long Branch for "lon"
    {"Long Branch", 30'941},        // 12
    {"Londrina", 575'377},          // 13
};

} // namespace

TEST(PlaceNameIndexTest, MatchesWordBeginningsInOrderAndRanksAsTheGazetteer)
{
    struct Case {
        std::string query;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // First words before later ones; then population times the share of the word typed.
        {"barc", {0, 1, 2, 3}},
        {"york", {6, 7, 8, 5}},
        {"BARC,", {0, 1, 2, 3}},
        // A name word matches through its ASCII spelling too; the query is taken as typed.
        {"sao", {4}},
        {"São paulo", {4}},
        {"bárc", {}},
        // Every word, each beginning the next word of the name.
        {"new y", {5}},
        {"york new", {}},
        {"paulo são", {}},
        {"barcelona spain", {}},
        // Importance stops growing at a million people: the whole word "port" outranks Porto Alegre.
        {"port", {9, 10}},
        // Scores less than 10 people apart keep the gazetteer's order.
        {"lon", {13, 11, 12}},
        {"", {}},
        {"  -  ", {}},
    };
    const PlaceNameIndex index(places);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(index.search(c.query), c.expected);
    }
}
