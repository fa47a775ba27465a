#include "core/TextComparison.h"

namespace sandlark {
namespace {

qsizetype digitRunEnd(const QString& text, qsizetype from)
{
    while (from < text.size() && text.at(from).isDigit())
        ++from;
    return from;
}

// Compares two runs of decimal digits by value: leading zeros aside, a longer run is larger.
int compareDigitRuns(QStringView left, QStringView right)
{
    auto stripZeros = [](QStringView run) {
        qsizetype i = 0;
        while (i + 1 < run.size() && run.at(i) == QLatin1Char('0'))
            ++i;
        return run.mid(i);
    };
    const QStringView a = stripZeros(left);
    const QStringView b = stripZeros(right);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const int da = a.at(i).digitValue();
        const int db = b.at(i).digitValue();
        if (da != db)
            return da < db ? -1 : 1;
    }
    return 0;
}

int sign(int value) { return (value > 0) - (value < 0); }

} // namespace

int localizedStandardCompare(const QString& left, const QString& right)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (left.at(i).isDigit() && right.at(j).isDigit()) {
            const qsizetype endI = digitRunEnd(left, i);
            const qsizetype endJ = digitRunEnd(right, j);
            if (const int order = compareDigitRuns(QStringView(left).mid(i, endI - i),
                                                   QStringView(right).mid(j, endJ - j)))
                return order;
            i = endI;
            j = endJ;
            continue;
        }
        const int order = QStringView(left).mid(i, 1).compare(QStringView(right).mid(j, 1), Qt::CaseInsensitive);
        if (order != 0)
            return sign(order);
        ++i;
        ++j;
    }
    if (i < left.size() || j < right.size())
        return i < left.size() ? 1 : -1;
    // Equal but for case or leading zeros: still a definite order.
    return sign(left.compare(right));
}

bool localizedCaseInsensitiveContains(const QString& text, const QString& part)
{
    // As the platform's search does, an empty part is found nowhere.
    return !part.isEmpty() && text.contains(part, Qt::CaseInsensitive);
}

bool localizedCaseInsensitiveEquals(const QString& left, const QString& right)
{
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

} // namespace sandlark
