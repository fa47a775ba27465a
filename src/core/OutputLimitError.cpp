/*
 * Words the error for a program stopped over its output, with the size in the C locale whatever
 * the user's settings.
 */
#include "core/OutputLimitError.h"

#include <QLocale>

namespace sandlark {

OutputLimitError::OutputLimitError(QString program, QString stream, qsizetype limit)
    : m_program(std::move(program)), m_stream(std::move(stream)), m_limit(limit)
{
}

QString OutputLimitError::description() const
{
    // This form of arg() fills all places in one pass, so a %2 inside the program name stays as it
    // is.
    return QStringLiteral("The program \u201C%1\u201D wrote more than %2 on its %3 and was stopped.")
        .arg(m_program, QLocale::c().formattedDataSize(m_limit, 0), m_stream);
}

} // namespace sandlark
