/*
 * Finds places by the beginnings of their words and ranks them. The constructor folds each name
 * into words, and search() folds the query the same way, so the two can be compared byte by byte.
 * A place matches when consecutive words of its name begin with the query's terms, in order.
 * Matches are scored by population and by how much of the words was typed, then sorted and
 * returned as positions in the constructor's list.
 */
#include "platform/geonames/PlaceNameIndex.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <span>

namespace sandlark {

namespace {

struct StrvDeleter {
    void operator()(gchar** strings) const { g_strfreev(strings); }
};
using Strv = std::unique_ptr<gchar*[], StrvDeleter>;

bool isAscii(std::string_view text)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass without the cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// GLib's tokenizing and folding, as the gazetteer applies it to names and queries.
std::vector<std::string> foldedWords(const std::string& text)
{
    std::vector<std::string> words;
    const Strv tokens(g_str_tokenize_and_fold(text.c_str(), nullptr, nullptr));
    for (gchar** token = tokens.get(); token && *token; ++token)
        words.emplace_back(*token);
    return words;
}

// The first ASCII alternate GLib offers, such as "sao" for "são"; empty when the word is ASCII
// already or has none, which search() takes as no second spelling.
std::string asciiSpelling(const std::string& folded)
{
    if (isAscii(folded))
        return {};
    gchar** alternates = nullptr;
    const Strv tokens(g_str_tokenize_and_fold(folded.c_str(), nullptr, &alternates));
    const Strv owned(alternates);
    return owned && owned[0] ? std::string(owned[0]) : std::string();
}

constexpr double importanceOf(std::uint32_t population)
{
    // 500 people give 50; from a million up the result stays at 100,000.
    return std::min(population, 1'000'000u) / 10.0;
}

bool begins(const std::string& word, const std::string& prefix)
{
    return std::string_view(word).starts_with(prefix);
}

struct Match {
    int position = 0;
    bool atFirstWord = false;
    double score = 0;
};

// Whether `left` may stay before `right`: the better one first; scores less than 1 apart are equal.
bool staysBefore(const Match& left, const Match& right)
{
    if (left.atFirstWord != right.atFirstWord)
        return left.atFirstWord;
    // The cast drops the fraction: 50 against 50.9 gives 0 and stays, 50 against 51.5 gives 1 and
    // moves.
    return static_cast<long long>(right.score - left.score) <= 0;
}

// A stable top-down merge sort. Equality above is not transitive, so the outcome depends on the pairs the
// sort compares: this is the sort (halves of n / 2 and the rest, the left half taken on ties) whose pairs
// give the gazetteer's order.
void mergeSort(std::span<Match> items, std::span<Match> scratch)
{
    if (items.size() <= 1)
        return;
    const std::size_t half = items.size() / 2;
    // Each half gets the matching part of `scratch`, which must be at least as long as `items`.
    mergeSort(items.first(half), scratch.first(half));
    mergeSort(items.subspan(half), scratch.subspan(half));
    std::size_t left = 0;
    std::size_t right = half;
    std::size_t out = 0;
    while (left < half && right < items.size())
        scratch[out++] = staysBefore(items[left], items[right]) ? items[left++] : items[right++];
    while (left < half)
        scratch[out++] = items[left++];
    while (right < items.size())
        scratch[out++] = items[right++];
    std::copy(scratch.begin(), scratch.begin() + out, items.begin());
}

} // namespace

PlaceNameIndex::PlaceNameIndex(const std::vector<IndexedPlace>& places)
{
    m_places.reserve(places.size());
    for (const IndexedPlace& place : places) {
        Place indexed;
        indexed.importance = importanceOf(place.population);
        for (std::string& folded : foldedWords(place.name)) {
            // Taken before `folded` is moved from on the next line.
            std::string ascii = asciiSpelling(folded);
            indexed.words.push_back({std::move(folded), std::move(ascii)});
        }
        // Added even when the name gave no words, since search() returns positions in this list.
        m_places.push_back(std::move(indexed));
    }
}

std::vector<int> PlaceNameIndex::search(std::string_view query) const
{
    const std::vector<std::string> terms = foldedWords(std::string(query));
    // With no terms every place would match, and its score would divide 0 by 0.
    if (terms.empty())
        return {};
    std::vector<Match> matches;
    for (std::size_t position = 0; position < m_places.size(); ++position) {
        const std::vector<Word>& words = m_places[position].words;
        // "york" matches "New York" at start 1. Written as a sum because words.size() -
        // terms.size() would wrap around for a name shorter than the query.
        for (std::size_t start = 0; start + terms.size() <= words.size(); ++start) {
            double coverage = 0;
            bool matched = true;
            for (std::size_t k = 0; k < terms.size() && matched; ++k) {
                const Word& word = words[start + k];
                matched = begins(word.folded, terms[k]) || (!word.ascii.empty() && begins(word.ascii, terms[k]));
                // "ber" covers 3 of the 6 bytes of "berlin", so 0.5; at an importance of 100,000
                // that scores 50,000.
                coverage += double(terms[k].size()) / double(word.folded.size());
            }
            if (matched) {
                matches.push_back({int(position), start == 0,
                                   m_places[position].importance * coverage / double(terms.size())});
                // The earliest matching run decides, so a place is found once at most.
                break;
            }
        }
    }
    std::vector<Match> scratch(matches.size());
    mergeSort(std::span<Match>(matches), std::span<Match>(scratch));
    std::vector<int> found;
    found.reserve(matches.size());
    for (const Match& match : matches)
        found.push_back(match.position);
    return found;
}

} // namespace sandlark
