#pragma once

#include <QString>
#include <QTextStream>

namespace sandlark {

// The status lines of a command while it waits, on standard error, kept apart from its outcome on
// standard output so that a terminal shows the outcome once: where both streams are the same terminal,
// the status is one line rewritten in place and erased before the outcome; elsewhere (a log, a pipe, a
// terminal whose output goes to a file) each status is a line of its own.
class ProgressLines {
public:
    enum class Style { lines, inPlace };

    ProgressLines(QTextStream& err, Style style, int width = 80);

    // inPlace when `errorFd` and `outputFd` are one terminal; the terminal's width goes to `width`.
    static Style styleFor(int outputFd, int errorFd, int* width = nullptr);

    void show(const QString& status);
    // Erases a status shown in place; before the outcome is printed.
    void clear();

private:
    QTextStream& m_err;
    Style m_style;
    int m_width;
    bool m_showing = false;
};

} // namespace sandlark
