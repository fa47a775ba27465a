#include "control/ProgressLines.h"

#include "control/TerminalText.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sandlark {

ProgressLines::ProgressLines(QTextStream& err, Style style, int width)
    : m_err(err), m_style(style), m_width(qMax(width, 20))
{
}

ProgressLines::Style ProgressLines::styleFor(int outputFd, int errorFd, int* width)
{
    if (!::isatty(outputFd) || !::isatty(errorFd))
        return Style::lines;
    struct stat output {};
    struct stat error {};
    if (::fstat(outputFd, &output) != 0 || ::fstat(errorFd, &error) != 0 || output.st_rdev != error.st_rdev)
        return Style::lines;
    winsize size{};
    if (width && ::ioctl(errorFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        *width = size.ws_col;
    return Style::inPlace;
}

void ProgressLines::show(const QString& status)
{
    const QString text = TerminalText::plain(status);
    if (m_style == Style::lines) {
        m_err << text << '\n';
    } else {
        // One column short of the width, so that the line never wraps (a carriage return goes back to the
        // start of the last row only).
        const QString shown = text.size() < m_width ? text : text.left(m_width - 2) + QStringLiteral("\u2026");
        m_err << "\r\033[K" << shown;
        m_showing = true;
    }
    m_err.flush();
}

void ProgressLines::clear()
{
    if (!m_showing)
        return;
    m_err << "\r\033[K";
    m_err.flush();
    m_showing = false;
}

} // namespace sandlark
