/*
 * Plays both sides of a query by hand: a test asks with a text and a handler, feeds in the answers
 * itself, and compares the log in Recorder with the expected lines. The result of ask matters too:
 * true leaves the handler waiting, while false means the kept answer was handed over at once. The
 * log order is therefore the order of the calls.
 */
#include "platform/macos/RefinedAnswers.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace sandlark {
namespace {

using Answers = RefinedAnswers<QStringList>;

// What each query was handed, in order: its answer, or "(ended)".
struct Recorder {
    Answers::Handler handler(const QString& name)
    {
        // The handler holds a plain pointer to this recorder, so it may run only while the
        // recorder lives. An ended query arrives as nullopt, which keeps it apart from an answer
        // with an empty list.
        return [this, name](std::optional<QStringList> answer) {
            received.append(name + QStringLiteral(": ") + (answer ? answer->join(u',') : QStringLiteral("(ended)")));
        };
    }
    QStringList received;
};

TEST(RefinedAnswersTest, AQueryTakesTheFirstAnswerAndLaterRefinementsReplaceItForTheSameText)
{
    Answers answers;
    Recorder recorder;
    EXPECT_TRUE(answers.ask(QStringLiteral("Barc"), recorder.handler(QStringLiteral("first"))));
    answers.answer({QStringLiteral("Barcelona")});
    // The first handler was used up by the answer before, so this longer list only replaces what
    // is kept for "Barc" and reaches the next ask.
    answers.answer({QStringLiteral("Barcelona"), QStringLiteral("Barcelos")});
    EXPECT_FALSE(answers.ask(QStringLiteral("Barc"), recorder.handler(QStringLiteral("again"))))
        << "the completer does not answer the same text twice";
    EXPECT_TRUE(answers.ask(QStringLiteral("Barce"), recorder.handler(QStringLiteral("longer"))));
    answers.answer({QStringLiteral("Barcelona")});

    EXPECT_EQ(recorder.received, (QStringList{QStringLiteral("first: Barcelona"),
                                              QStringLiteral("again: Barcelona,Barcelos"),
                                              QStringLiteral("longer: Barcelona")}));
    EXPECT_FALSE(answers.isWaiting());
}

TEST(RefinedAnswersTest, AQueryWithNoAnswerEndsWhenTheNextBegins)
{
    Answers answers;
    Recorder recorder;
    EXPECT_TRUE(answers.ask(QStringLiteral("Zzq"), recorder.handler(QStringLiteral("unanswered"))));
    // Nothing was kept for "Zzq", so the repeated text waits anew, after the earlier handler is
    // ended.
    EXPECT_TRUE(answers.ask(QStringLiteral("Zzq"), recorder.handler(QStringLiteral("same text, still nothing"))));
    EXPECT_TRUE(answers.ask(QStringLiteral("Oslo"), recorder.handler(QStringLiteral("next"))));
    EXPECT_TRUE(answers.isWaiting());
    answers.endWaiting();

    EXPECT_EQ(recorder.received, (QStringList{QStringLiteral("unanswered: (ended)"),
                                              QStringLiteral("same text, still nothing: (ended)"),
                                              QStringLiteral("next: (ended)")}));
}

TEST(RefinedAnswersTest, AFailureReachesTheQueryButIsNotKeptForTheSameText)
{
    Answers answers;
    Recorder recorder;
    answers.ask(QStringLiteral("Lisb"), recorder.handler(QStringLiteral("failed")));
    answers.answer({QStringLiteral("offline")}, true);
    EXPECT_TRUE(answers.ask(QStringLiteral("Lisb"), recorder.handler(QStringLiteral("asked again"))));
    answers.answer({QStringLiteral("Lisbon")});
    // A failure after a good answer leaves that answer in place: the next ask gets Lisbon alone.
    answers.answer({QStringLiteral("Lisbon"), QStringLiteral("Lisburn")}, true);
    EXPECT_FALSE(answers.ask(QStringLiteral("Lisb"), recorder.handler(QStringLiteral("known"))));

    EXPECT_EQ(recorder.received,
              (QStringList{QStringLiteral("failed: offline"), QStringLiteral("asked again: Lisbon"),
                           QStringLiteral("known: Lisbon")}));
}

} // namespace
} // namespace sandlark
