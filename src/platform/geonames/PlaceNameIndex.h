#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sandlark {

// A place as the index knows it: its name (UTF-8) and its population.
struct IndexedPlace {
    std::string name;
    std::uint32_t population = 0;
};

// The gazetteer's search, answered from names folded once instead of at every query.
//
// A query matches a place when its words, case-folded, begin the words of a run of consecutive words of
// the place's name, in the same order (a name word may also be matched through its ASCII spelling, so
// "sao" finds "São"; the query itself is not transliterated). Places whose match starts at the name's
// first word come first; then by importance (population, up to a million) times how much of the matched
// words the query covers (its length over theirs, in UTF-8 bytes, averaged). Scores closer than 10 people
// count as equal, and equals keep the gazetteer's own order: this is the order libgeonames gives.
class PlaceNameIndex {
public:
    explicit PlaceNameIndex(const std::vector<IndexedPlace>& places);

    // Positions (in the list the index was made from) of the places matching the query, best first;
    // none for a query without words.
    std::vector<int> search(std::string_view query) const;

private:
    struct Word {
        std::string folded;
        std::string ascii; // empty when the folded word is ASCII already or has no ASCII spelling
    };
    struct Place {
        std::vector<Word> words;
        double importance = 0;
    };
    std::vector<Place> m_places;
};

} // namespace sandlark
