/*
 * Parses SVG path data into a QPainterPath in one pass. Scanner hands out letters, numbers and
 * flags; svgPathData() carries the current point, the start of the subpath and the last control
 * point from one command to the next; addArc() turns arcs into cubic curves. The first thing that
 * does not fit refuses the whole path, so a caller never gets the part read up to there.
 */
#include "ui/widgets/SvgPathData.h"

#include <QtMath>

#include <array>
#include <cctype>
#include <cmath>

namespace sandlark {

namespace {

// Reads numbers and flags from the data, skipping the separators (white space and one comma) before each.
class Scanner {
public:
    explicit Scanner(QByteArrayView data) : m_data(data) {}

    bool atEnd()
    {
        skipSeparators();
        return m_at >= m_data.size();
    }

    // The next command letter, if one comes next.
    std::optional<char> command()
    {
        skipSeparators();
        if (m_at < m_data.size() && std::isalpha(static_cast<unsigned char>(m_data[m_at])))
            return m_data[m_at++];
        return std::nullopt;
    }

    // Looks ahead without taking the number. A lone sign or point also counts, and number() then
    // fails on it, which refuses the path.
    bool numberFollows()
    {
        skipSeparators();
        if (m_at >= m_data.size())
            return false;
        const char next = m_data[m_at];
        return std::isdigit(static_cast<unsigned char>(next)) || next == '-' || next == '+' || next == '.';
    }

    // Finds where the number ends by hand and converts just that slice, because numbers may run
    // together: "1.5.5-2" reads as 1.5, .5 and -2.
    std::optional<qreal> number()
    {
        skipSeparators();
        const qsizetype start = m_at;
        if (m_at < m_data.size() && (m_data[m_at] == '-' || m_data[m_at] == '+'))
            ++m_at;
        const qsizetype whole = digits();
        qsizetype fraction = 0;
        if (m_at < m_data.size() && m_data[m_at] == '.') {
            ++m_at;
            fraction = digits();
        }
        // Digits on one side of the point are enough, so "5." and ".5" pass while "-" and "." do
        // not.
        if (whole == 0 && fraction == 0)
            return std::nullopt;
        if (m_at < m_data.size() && (m_data[m_at] == 'e' || m_data[m_at] == 'E')) {
            // Looked at through an index of its own, so that m_at stays on the "e" when no
            // exponent follows.
            qsizetype exponent = m_at + 1;
            if (exponent < m_data.size() && (m_data[exponent] == '-' || m_data[exponent] == '+'))
                ++exponent;
            // An "e" without digits after it is not part of the number.
            if (exponent < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data[exponent]))) {
                m_at = exponent;
                digits();
            }
        }
        // The conversion also fails on a value beyond the range of a double, such as 1e999.
        bool ok = false;
        const double value = m_data.sliced(start, m_at - start).toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return value;
    }

    // An arc flag: a single "0" or "1", which needs no separator after it.
    std::optional<bool> flag()
    {
        skipSeparators();
        // Takes exactly one character: in "01" the flags are 0 and 1, where number() would read a
        // single 1.
        if (m_at < m_data.size() && (m_data[m_at] == '0' || m_data[m_at] == '1'))
            return m_data[m_at++] == '1';
        return std::nullopt;
    }

private:
    void skipSeparators()
    {
        bool comma = false;
        while (m_at < m_data.size()) {
            const char next = m_data[m_at];
            if (next == ',' && !comma)
                comma = true;
            else if (!std::isspace(static_cast<unsigned char>(next)))
                return;
            ++m_at;
        }
    }

    // Steps over a run of digits and gives its length, 0 when there is none.
    qsizetype digits()
    {
        const qsizetype start = m_at;
        while (m_at < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data[m_at])))
            ++m_at;
        return m_at - start;
    }

    // A view, not a copy: the bytes must outlive the scanner.
    QByteArrayView m_data;
    qsizetype m_at = 0;
};

// One cubic curve of an arc of the unit circle from angle `from` to `to` (at most a quarter turn), mapped by
// the ellipse's radii and rotation and placed at `centre`.
void addArcSegment(QPainterPath& path, QPointF centre, qreal from, qreal to, qreal rx, qreal ry, qreal rotation)
{
    const qreal sinRotation = std::sin(rotation);
    const qreal cosRotation = std::cos(rotation);
    // From the unit circle to the path's own space: stretched by the radii, then rotated. `centre`
    // is given in circle space as well, so nothing is left to add afterwards. It must stay the
    // exact inverse of toCircle in addArc().
    const auto place = [&](qreal x, qreal y) {
        return QPointF(cosRotation * rx * x - sinRotation * ry * y, sinRotation * rx * x + cosRotation * ry * y);
    };
    const qreal halfSweep = 0.5 * (to - from);
    // Equal to 4/3 of the tangent of a quarter of the sweep, about 0.5523 for a quarter turn. A
    // negative sweep gives a negative handle, so the lines below serve both directions. The sweep
    // must not be zero, which addArc() sees to.
    const qreal handle = (8.0 / 3.0) * std::sin(halfSweep * 0.5) * std::sin(halfSweep * 0.5) / std::sin(halfSweep);
    const QPointF start(centre.x() + std::cos(from), centre.y() + std::sin(from));
    const QPointF end(centre.x() + std::cos(to), centre.y() + std::sin(to));
    // Both control points lie on the circle's tangents at the ends, so neighbouring pieces join
    // without a kink.
    const QPointF first(start.x() - handle * std::sin(from), start.y() + handle * std::cos(from));
    const QPointF second(end.x() + handle * std::sin(to), end.y() - handle * std::cos(to));
    path.cubicTo(place(first.x(), first.y()), place(second.x(), second.y()), place(end.x(), end.y()));
}

// The elliptical arc from the current point to `end`: the centre is found in the space where the ellipse is
// the unit circle (radii grown when they cannot reach), then the arc goes in pieces of at most a quarter turn.
void addArc(QPainterPath& path, QPointF from, qreal rx, qreal ry, qreal rotationDegrees, bool large, bool sweep,
            QPointF end)
{
    // The sign of a radius carries no meaning.
    rx = std::abs(rx);
    ry = std::abs(ry);
    // Endless ellipses pass through one point, so an arc that ends where it starts draws nothing.
    if (from == end)
        return;
    if (rx == 0 || ry == 0) {
        path.lineTo(end);
        return;
    }
    const qreal rotation = qDegreesToRadians(rotationDegrees);
    const qreal sinRotation = std::sin(rotation);
    const qreal cosRotation = std::cos(rotation);
    const qreal halfDx = (from.x() - end.x()) / 2.0;
    const qreal halfDy = (from.y() - end.y()) / 2.0;
    const qreal rotatedX = cosRotation * halfDx + sinRotation * halfDy;
    const qreal rotatedY = -sinRotation * halfDx + cosRotation * halfDy;
    // The square of half the chord measured in radii; above 1 the ellipse cannot span both ends.
    // From (0,0) to (10,0) with radii of 4 it is 25/16, so both radii grow by 1.25 to 5, which
    // just reaches.
    const qreal reach = rotatedX * rotatedX / (rx * rx) + rotatedY * rotatedY / (ry * ry);
    if (reach > 1) {
        rx *= std::sqrt(reach);
        ry *= std::sqrt(reach);
    }
    // To the unit-circle space and back.
    const qreal xx = cosRotation / rx;
    const qreal xy = sinRotation / rx;
    const qreal yx = -sinRotation / ry;
    const qreal yy = cosRotation / ry;
    const auto toCircle = [&](QPointF point) {
        return QPointF(xx * point.x() + xy * point.y(), yx * point.x() + yy * point.y());
    };
    const QPointF start = toCircle(from);
    const QPointF finish = toCircle(end);
    const qreal chordSquared = (finish.x() - start.x()) * (finish.x() - start.x()) +
                               (finish.y() - start.y()) * (finish.y() - start.y());
    // Radii too small or too large for floating point leave no chord to place a centre on: a straight line,
    // as for a zero radius.
    if (!(chordSquared > 0) || !std::isfinite(chordSquared)) {
        path.lineTo(end);
        return;
    }
    // How far the centre lies from the chord's middle, as a fraction of the chord's length. When
    // the radii were grown to just reach, the difference is zero and rounding may take it below,
    // hence the max.
    qreal offset = std::sqrt(std::max(0.0, 1.0 / chordSquared - 0.25));
    // Two unit circles pass through both ends, one centre on each side of the chord, and the flags
    // choose. With radii of 10 from (0,0) to (10,0), small and sweeping, the offset stays at 0.866
    // and the centre is (0.5, 0.866) in circle space: a turn of +60 degrees.
    if (sweep == large)
        offset = -offset;
    const QPointF centre(0.5 * (start.x() + finish.x()) - offset * (finish.y() - start.y()),
                         0.5 * (start.y() + finish.y()) + offset * (finish.x() - start.x()));
    const qreal startAngle = std::atan2(start.y() - centre.y(), start.x() - centre.x());
    // The plain difference of two angles may run the wrong way round. From 170 to -170 degrees it
    // is -340; a sweeping arc adds a full turn and goes 20.
    qreal turn = std::atan2(finish.y() - centre.y(), finish.x() - centre.x()) - startAngle;
    if (turn < 0 && sweep)
        turn += 2 * M_PI;
    else if (turn > 0 && !sweep)
        turn -= 2 * M_PI;
    // So far from its centre that both ends show the same angle, the arc is as straight as a line.
    if (!std::isfinite(turn) || turn == 0) {
        path.lineTo(end);
        return;
    }
    // The small surplus keeps a quarter turn that rounding made a trace too long in one piece; a
    // half turn gives two.
    const int pieces = static_cast<int>(std::ceil(std::abs(turn / (M_PI * 0.5 + 0.001))));
    for (int piece = 0; piece < pieces; ++piece)
        addArcSegment(path, centre, startAngle + piece * turn / pieces, startAngle + (piece + 1) * turn / pieces, rx,
                      ry, rotation);
}

// Reads `count` numbers into `values`.
template <size_t count>
bool numbers(Scanner& scanner, std::array<qreal, count>& values)
{
    // On failure the values read so far stay in the array, so callers must give up and not use
    // them.
    for (qreal& value : values) {
        const std::optional<qreal> read = scanner.number();
        if (!read)
            return false;
        value = *read;
    }
    return true;
}

} // namespace

// Each round of the loop reads one command's numbers, draws it and then chooses the next command.
// Empty data gives nothing, as there is no first move.
std::optional<QPainterPath> svgPathData(QByteArrayView data)
{
    Scanner scanner(data);
    QPainterPath path;
    // SVG fills by the nonzero rule unless told otherwise; QPainterPath starts with odd-even,
    // which would leave holes where subpaths wound the same way overlap.
    path.setFillRule(Qt::WindingFill);
    QPointF current;
    QPointF subpathStart;
    // The second control point of the last curve, for the smooth curves that mirror it.
    QPointF lastControl;
    char last = 0;
    std::optional<char> command = scanner.command();
    // A path starts with a move.
    if (!command || (*command != 'M' && *command != 'm'))
        return std::nullopt;
    while (command) {
        const char letter = *command;
        const bool relative = std::islower(static_cast<unsigned char>(letter));
        // Absolute commands get an origin of (0,0), so each case below adds `origin` and needs no
        // second branch.
        const QPointF origin = relative ? current : QPointF();
        switch (std::toupper(static_cast<unsigned char>(letter))) {
        case 'Z':
            path.closeSubpath();
            // Closing moves the pen back, so a relative command after it counts from the subpath's
            // start.
            current = subpathStart;
            break;
        case 'M': {
            std::array<qreal, 2> v{};
            if (!numbers(scanner, v))
                return std::nullopt;
            current = subpathStart = origin + QPointF(v[0], v[1]);
            path.moveTo(current);
            break;
        }
        case 'L': {
            std::array<qreal, 2> v{};
            if (!numbers(scanner, v))
                return std::nullopt;
            current = origin + QPointF(v[0], v[1]);
            path.lineTo(current);
            break;
        }
        case 'H': {
            std::array<qreal, 1> v{};
            if (!numbers(scanner, v))
                return std::nullopt;
            // Only x changes; y stays that of the current point.
            current.setX(origin.x() + v[0]);
            path.lineTo(current);
            break;
        }
        case 'V': {
            std::array<qreal, 1> v{};
            if (!numbers(scanner, v))
                return std::nullopt;
            current.setY(origin.y() + v[0]);
            path.lineTo(current);
            break;
        }
        case 'C':
        case 'S': {
            const bool smooth = std::toupper(static_cast<unsigned char>(letter)) == 'S';
            std::array<qreal, 6> v{};
            std::array<qreal, 4> s{};
            if (smooth ? !numbers(scanner, s) : !numbers(scanner, v))
                return std::nullopt;
            if (smooth) {
                // A control point counts only directly after a curve of the same family.
                // `lastControl` is not cleared by other commands, so without this check a stale
                // one would be mirrored.
                const bool follows = last == 'C' || last == 'S';
                // Mirrored through the current point: at (10,0) with a last control point of (8,4)
                // the new one is (12,-4).
                const QPointF mirrored = follows ? 2 * current - lastControl : current;
                // The origin is taken off here because the shared code below adds it again.
                v = {mirrored.x() - origin.x(), mirrored.y() - origin.y(), s[0], s[1], s[2], s[3]};
            }
            lastControl = origin + QPointF(v[2], v[3]);
            current = origin + QPointF(v[4], v[5]);
            path.cubicTo(origin + QPointF(v[0], v[1]), lastControl, current);
            break;
        }
        case 'Q':
        case 'T': {
            const bool smooth = std::toupper(static_cast<unsigned char>(letter)) == 'T';
            std::array<qreal, 4> v{};
            std::array<qreal, 2> t{};
            if (smooth ? !numbers(scanner, t) : !numbers(scanner, v))
                return std::nullopt;
            if (smooth) {
                // A smooth quadratic after a cubic does not mirror; its control point is then the
                // current point itself.
                const bool follows = last == 'Q' || last == 'T';
                const QPointF mirrored = follows ? 2 * current - lastControl : current;
                v = {mirrored.x() - origin.x(), mirrored.y() - origin.y(), t[0], t[1]};
            }
            // Stored for the smooth form too, so that in a run of T commands each mirrors the
            // point worked out for the one before.
            lastControl = origin + QPointF(v[0], v[1]);
            current = origin + QPointF(v[2], v[3]);
            path.quadTo(lastControl, current);
            break;
        }
        case 'A': {
            std::array<qreal, 3> radii{};
            if (!numbers(scanner, radii))
                return std::nullopt;
            const std::optional<bool> large = scanner.flag();
            // Left empty when the first flag is missing, so testing `sweep` below covers both.
            const std::optional<bool> sweep = large ? scanner.flag() : std::nullopt;
            std::array<qreal, 2> v{};
            if (!sweep || !numbers(scanner, v))
                return std::nullopt;
            const QPointF end = origin + QPointF(v[0], v[1]);
            addArc(path, current, radii[0], radii[1], radii[2], *large, *sweep, end);
            // The end as written, not as computed through the arc, so rounding does not build up
            // in relative paths.
            current = end;
            break;
        }
        default:
            return std::nullopt;
        }
        // Kept in upper case, so the smooth curves need not tell relative from absolute. "M0 0 10
        // 0 10 10" is a move, then a line from the rule below, then that line repeated. Z takes no
        // numbers and so cannot repeat.
        last = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        // More numbers after a command repeat it; after a move they are lines.
        if (last != 'Z' && scanner.numberFollows())
            command = last == 'M' ? (relative ? 'l' : 'L') : letter;
        else if (!scanner.atEnd())
            command = scanner.command();
        else
            command = std::nullopt;
    }
    // The loop also ends where a letter was due and something else came, as in "M0 0Z5"; what is
    // left over refuses the path.
    if (!scanner.atEnd())
        return std::nullopt;
    return path;
}

} // namespace sandlark
