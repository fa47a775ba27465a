#include "platform/macos/MacPlaceSearch.h"

#include "platform/PlaceSearchError.h"
#include "platform/macos/RefinedAnswers.h"
#include "platform/macos/SchedulerCompletion.h"

#import <MapKit/MapKit.h>

#include <variant>

// One answer of the completer: its results, or the error it failed with.
struct CompleterAnswer {
    NSArray<MKLocalSearchCompletion*>* results;
    NSError* error;
};
using CompleterHandler = std::function<void(CompleterAnswer)>;

// The completer's delegate hands each answer, the first and every refinement, to the handler.
@interface SandlarkCompleterDelegate : NSObject <MKLocalSearchCompleterDelegate>
@property(nonatomic) CompleterHandler handler;
@end

@implementation SandlarkCompleterDelegate
- (void)completerDidUpdateResults:(MKLocalSearchCompleter*)completer
{
    if (self.handler)
        self.handler(CompleterAnswer{completer.results, nil});
}
- (void)completer:(MKLocalSearchCompleter*)completer didFailWithError:(NSError*)error
{
    (void)completer;
    if (self.handler)
        self.handler(CompleterAnswer{nil, error});
}
@end

namespace sandlark {

namespace {

using Suggestions = std::variant<QList<PlaceCompletion>, QString>;
using Resolution = std::variant<ResolvedPlace, QString, std::monostate>;

QString reasonOf(NSError* error)
{
    return QString::fromNSString(error.localizedDescription);
}

} // namespace

struct MacPlaceSearch::Completer {
    MKLocalSearchCompleter* completer = [[MKLocalSearchCompleter alloc] init];
    SandlarkCompleterDelegate* delegate = [[SandlarkCompleterDelegate alloc] init];
    RefinedAnswers<CompleterAnswer> answers;
    // The suggestions last given out; a suggestion's key is its place in this list.
    NSArray<MKLocalSearchCompletion*>* lastResults = @[];
    quint64 generation = 0;
};

MacPlaceSearch::MacPlaceSearch(Scheduler& scheduler) : m_scheduler(scheduler), m_completer(std::make_unique<Completer>())
{
    Completer* completer = m_completer.get();
    m_completer->delegate.handler = [completer](CompleterAnswer answer) {
        completer->answers.answer(answer, answer.error != nil);
    };
    m_completer->completer.delegate = m_completer->delegate;
    m_completer->completer.resultTypes =
        MKLocalSearchCompleterResultTypeAddress | MKLocalSearchCompleterResultTypePointOfInterest;
}

MacPlaceSearch::~MacPlaceSearch()
{
    m_completer->delegate.handler = nullptr;
    [m_completer->completer cancel];
}

Task<QList<PlaceCompletion>> MacPlaceSearch::completions(QString query)
{
    Completer* completer = m_completer.get();
    const quint64 generation = ++completer->generation;
    auto start = [completer, query](SchedulerCompletion<Suggestions>::Handler done) {
        // The query waiting before this one ends with no suggestions; the same text again takes the latest
        // refinement of its answer, which the completer would not send again.
        auto answered = [completer, done](std::optional<CompleterAnswer> answer) {
            if (!answer) {
                done(QList<PlaceCompletion>());
                return;
            }
            if (answer->error) {
                done(reasonOf(answer->error));
                return;
            }
            QList<PlaceCompletion> suggestions;
            for (MKLocalSearchCompletion* result in answer->results)
                suggestions.append(PlaceCompletion{QString::fromNSString(result.title),
                                                   QString::fromNSString(result.subtitle), QVariant()});
            completer->lastResults = answer->results ?: @[];
            done(suggestions);
        };
        if (completer->answers.ask(query, std::move(answered)))
            completer->completer.queryFragment = query.toNSString();
    };
    const Suggestions answer = co_await SchedulerCompletion<Suggestions>(m_scheduler, std::move(start));
    if (const auto* reason = std::get_if<QString>(&answer))
        throw PlaceSearchError::searchFailed(*reason);
    QList<PlaceCompletion> suggestions = std::get<QList<PlaceCompletion>>(answer);
    for (qsizetype index = 0; index < suggestions.size(); ++index)
        suggestions[index].resolutionKey = QVariantList{generation, index};
    co_return suggestions;
}

Task<ResolvedPlace> MacPlaceSearch::resolve(PlaceCompletion completion)
{
    MKLocalSearchRequest* request = nil;
    const QVariantList key = completion.resolutionKey.toList();
    const qsizetype index = key.size() == 2 ? key[1].toLongLong() : -1;
    if (key.size() == 2 && key[0].toULongLong() == m_completer->generation && index >= 0 &&
        index < static_cast<qsizetype>(m_completer->lastResults.count)) {
        request = [[MKLocalSearchRequest alloc] initWithCompletion:m_completer->lastResults[index]];
    } else {
        // A suggestion from an older list: search for its words instead.
        request = [[MKLocalSearchRequest alloc] init];
        request.naturalLanguageQuery = (completion.title + u' ' + completion.subtitle).trimmed().toNSString();
    }
    auto start = [request](SchedulerCompletion<Resolution>::Handler done) {
        MKLocalSearch* search = [[MKLocalSearch alloc] initWithRequest:request];
        // The handler holds the search, so that it lives until it has answered.
        [search startWithCompletionHandler:^(MKLocalSearchResponse* response, NSError* error) {
            (void)search;
            if (error) {
                done(reasonOf(error));
                return;
            }
            MKMapItem* item = response.mapItems.firstObject;
            if (!item) {
                done(std::monostate());
                return;
            }
            const CLLocationCoordinate2D coordinate = item.placemark.coordinate;
            done(ResolvedPlace{item.name ? QString::fromNSString(item.name) : QString(),
                               Coordinate{coordinate.latitude, coordinate.longitude}});
        }];
    };
    const Resolution answer = co_await SchedulerCompletion<Resolution>(m_scheduler, std::move(start));
    if (const auto* reason = std::get_if<QString>(&answer))
        throw PlaceSearchError::searchFailed(*reason);
    if (std::holds_alternative<std::monostate>(answer))
        throw PlaceSearchError::notFound();
    co_return std::get<ResolvedPlace>(answer);
}

} // namespace sandlark
