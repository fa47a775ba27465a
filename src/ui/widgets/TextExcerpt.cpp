/*
 * Builds the excerpt in one pass that stops as soon as the limit is passed, then shortens the
 * result if needed.
 */
#include "ui/widgets/TextExcerpt.h"

namespace sandlark {

namespace {

bool breaksTheLine(QChar character)
{
    switch (character.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Separator_Space:
        return true;
    default:
        return false;
    }
}

} // namespace

QString oneLineExcerpt(const QString& text, qsizetype maximumLength)
{
    QString line;
    line.reserve(std::min(text.size(), maximumLength + 1));
    bool pendingSpace = false;
    for (QChar character : text) {
        if (breaksTheLine(character) || character.isSpace()) {
            // A space is only noted here and written before the next visible character, so leading
            // and trailing runs vanish.
            pendingSpace = !line.isEmpty();
            continue;
        }
        if (pendingSpace)
            line.append(QLatin1Char(' '));
        pendingSpace = false;
        line.append(character);
        if (line.size() > maximumLength)
            break;
    }
    if (line.size() <= maximumLength)
        return line;
    // Leaves room for the "…": "ab cd" with a limit of 4 is cut to "ab ", then trimmed to "ab…".
    qsizetype cut = std::max<qsizetype>(0, maximumLength - 1);
    if (cut > 0 && line.at(cut - 1).isHighSurrogate())
        --cut;
    return line.left(cut).trimmed() + QStringLiteral("…");
}

} // namespace sandlark
