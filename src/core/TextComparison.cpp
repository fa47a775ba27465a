#include "core/TextComparison.h"

#include <algorithm>

namespace sandlark {
namespace {

// The weight of a run of digits among characters: where the digit zero sorts, which no character that
// is not a digit shares.
constexpr char32_t numberWeight = U'0';

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The code points of a text, one after another (a lone surrogate stands for itself).
class CodePoints {
public:
    explicit CodePoints(QStringView text) : m_text(text) {}
    bool hasNext() const { return m_at < m_text.size(); }
    char32_t peekNext() const
    {
        const QChar unit = m_text[m_at];
        if (unit.isHighSurrogate() && m_at + 1 < m_text.size() && m_text[m_at + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(unit, m_text[m_at + 1]);
        return unit.unicode();
    }
    char32_t next()
    {
        const char32_t c = peekNext();
        m_at += QChar::requiresSurrogates(c) ? 2 : 1;
        return c;
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

} // namespace

NameSortKey::NameSortKey(const QString& name) : m_name(name)
{
    m_weights.reserve(std::size_t(name.size()) + 4);
    CodePoints it(name);
    while (it.hasNext()) {
        const char32_t c = it.next();
        if (!QChar::isDigit(c)) {
            m_weights.push_back(QChar::toCaseFolded(c));
            continue;
        }
        m_weights.push_back(numberWeight);
        const std::size_t countAt = m_weights.size();
        m_weights.push_back(0);
        for (int value = QChar::digitValue(c);; value = QChar::digitValue(it.next())) {
            // Leading zeros do not count: "007" weighs as "7".
            if (value != 0 || m_weights.size() > countAt + 1)
                m_weights.push_back(char32_t(value));
            if (!it.hasNext() || !QChar::isDigit(it.peekNext()))
                break;
        }
        m_weights[countAt] = char32_t(m_weights.size() - countAt - 1);
    }
}

int NameSortKey::compare(const NameSortKey& other) const
{
    const auto [mine, theirs] =
        std::mismatch(m_weights.begin(), m_weights.end(), other.m_weights.begin(), other.m_weights.end());
    if (mine != m_weights.end() && theirs != other.m_weights.end())
        return *mine < *theirs ? -1 : 1;
    if (mine != m_weights.end())
        return 1;
    if (theirs != other.m_weights.end())
        return -1;
    // Equal but for case or leading zeros: still a definite order.
    return sign(QStringView(m_name).compare(QStringView(other.m_name)));
}

int localizedStandardCompare(const QString& left, const QString& right)
{
    return NameSortKey(left).compare(NameSortKey(right));
}

int compareCodePoints(QStringView left, QStringView right)
{
    const auto [a, b] = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
    if (a == left.end() || b == right.end())
        return a != left.end() ? 1 : (b != right.end() ? -1 : 0);
    // At the first difference, surrogates (the code points above U+FFFF) sort after U+E000..U+FFFF.
    const auto codePointRank = [](QChar unit) {
        const char16_t u = unit.unicode();
        if (u >= 0xE000)
            return int(u) - 0x800;
        if (u >= 0xD800)
            return int(u) + 0x2000;
        return int(u);
    };
    return codePointRank(*a) < codePointRank(*b) ? -1 : 1;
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
