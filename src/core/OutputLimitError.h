#pragma once

#include "core/Error.h"

namespace sandlark {

// A program wrote more on one of its streams than any run may keep; it was ended.
class OutputLimitError : public Error {
public:
    OutputLimitError(QString program, QString stream, qsizetype limit);

    QString description() const override;
    const QString& program() const { return m_program; }
    const QString& stream() const { return m_stream; }
    qsizetype limit() const { return m_limit; }

private:
    QString m_program;
    QString m_stream;
    qsizetype m_limit;
};

} // namespace sandlark
