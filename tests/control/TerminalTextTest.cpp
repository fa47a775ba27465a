/*
 * Checks that text from outside, such as a page title, cannot steer the terminal it is printed on.
 * TerminalText::plain() is tested by itself first, then through CommandOutput::text(), which
 * builds the printed lines from a report.
 */
#include "control/TerminalText.h"
#include "control/CommandOutput.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace sandlark {
namespace {

// U+FFFD, the Unicode replacement character.
const QString replaced(1, QChar(0xFFFD));

TEST(TerminalTextTest, ControlAndDirectionCharactersBecomeReplacementCharacters)
{
    struct Case {
        QString text;
        QString plain;
    };
    // One character is replaced by one, and the rest of an escape sequence stays as readable text:
    // ESC followed by "[2J" leaves "[2J" behind the replacement. 0x9B is a single character that
    // does the work of ESC and "[", and 0x202E and 0x2066 change the writing direction. Accents,
    // dashes and emoji stay.
    const Case cases[] = {
        {QStringLiteral("iPhone 16 — iOS 18.2 ✓ café 📱"), QStringLiteral("iPhone 16 — iOS 18.2 ✓ café 📱")},
        {QStringLiteral("\x1b]0;owned\x07Shop"), replaced + QStringLiteral("]0;owned") + replaced + "Shop"},
        {QStringLiteral("\x1b[2J\x1b[HPhase: Running"), replaced + "[2J" + replaced + "[HPhase: Running"},
        {QStringLiteral("line\nPhase: Running\r"), "line" + replaced + "Phase: Running" + replaced},
        {QStringLiteral("tab\there"), "tab" + replaced + "here"},
        {QString(QChar(0x9B)) + "31m", replaced + "31m"},
        {QString(QChar(0x202E)) + "gpj.exe" + QChar(0x2066), replaced + "gpj.exe" + replaced},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(TerminalText::plain(testCase.text), testCase.plain) << testCase.text.toStdString();
}

TEST(TerminalTextTest, ThePrintedOutcomeCarriesNoControlCharactersFromTheReport)
{
    // This title goes into both the status and a candidate. Its own line break, if let through,
    // would raise the count below from 2 to 4.
    const QString title = QStringLiteral("Shop\x1b]0;owned\x07\nPhase: Running");
    const QJsonObject report{{"ok", true},
                             {"status", "Attaching Web Inspector to " + title},
                             {"recovery", QJsonValue::Null},
                             {"candidates", QJsonArray{QJsonObject{{"displayName", title}, {"udid", "U"}}}}};

    const QString printed = CommandOutput::text(ControlCommand::start, report);

    EXPECT_FALSE(printed.contains(QChar(0x1b)));
    EXPECT_FALSE(printed.contains(QChar(0x07)));
    // Only the lines the output makes itself end in a line break.
    EXPECT_EQ(printed.count(QLatin1Char('\n')), 2) << printed.toStdString();
    EXPECT_TRUE(printed.startsWith("Attaching Web Inspector to Shop" + replaced + "]0;owned"));
}

} // namespace
} // namespace sandlark
