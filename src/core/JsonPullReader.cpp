#include "core/JsonPullReader.h"

#include <cmath>

namespace sandlark {
namespace {

bool isWhitespace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes that end a run of plain string content.
bool isSpecialInString(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return c == '"' || c == '\\' || byte < 0x20 || byte >= 0x80;
}

// The length of the well-formed UTF-8 sequence of a scalar value at `at` (its lead byte at least 0x80),
// or 0: no overlong forms, no surrogates, nothing above U+10FFFF.
int utf8SequenceLength(const char* at, const char* end)
{
    const auto byte = [at](int i) { return static_cast<unsigned char>(at[i]); };
    const auto continues = [&](int i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return at + i < end && byte(i) >= low && byte(i) <= high;
    };
    const unsigned char lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF)
        return continues(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return continues(1, low, high) && continues(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return continues(1, low, high) && continues(2) && continues(3) ? 4 : 0;
    }
    return 0;
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits of a \u escape at `at`, or -1.
int hexQuad(const char* at, const char* end)
{
    if (end - at < 4)
        return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(at[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

void appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

JsonPullReader::JsonPullReader(QByteArrayView text)
    : m_start(text.data())
    , m_at(text.data())
    , m_end(text.data() + text.size())
{
}

bool JsonPullReader::fail()
{
    m_failed = true;
    return false;
}

void JsonPullReader::skipWhitespace()
{
    while (m_at < m_end && isWhitespace(*m_at))
        ++m_at;
}

JsonPullReader::Kind JsonPullReader::peek()
{
    if (m_failed)
        return Kind::None;
    skipWhitespace();
    if (m_at == m_end)
        return Kind::None;
    switch (*m_at) {
    case '{':
        return Kind::Object;
    case '[':
        return Kind::Array;
    case '"':
        return Kind::String;
    case 't':
    case 'f':
        return Kind::Bool;
    case 'n':
        return Kind::Null;
    default:
        return *m_at == '-' || isDigit(*m_at) ? Kind::Number : Kind::None;
    }
}

bool JsonPullReader::expectOpen(char open)
{
    if (m_failed)
        return false;
    skipWhitespace();
    if (m_at == m_end || *m_at != open || int(m_open.size()) >= maxDepth)
        return fail();
    ++m_at;
    m_open += open;
    m_atContainerStart = true;
    return true;
}

bool JsonPullReader::enterObject()
{
    return expectOpen('{');
}

bool JsonPullReader::enterArray()
{
    return expectOpen('[');
}

// Before an object's key or an array's element: the container's end (left, false), or a comma unless
// this is the first (true).
bool JsonPullReader::closeOrSeparate(char close)
{
    const char open = close == '}' ? '{' : '[';
    if (m_failed || m_open.empty() || m_open.back() != open)
        return fail();
    skipWhitespace();
    if (m_at == m_end)
        return fail();
    if (*m_at == close) {
        ++m_at;
        m_open.pop_back();
        m_atContainerStart = false;
        return false;
    }
    if (m_atContainerStart) {
        m_atContainerStart = false;
        return true;
    }
    if (*m_at != ',')
        return fail();
    ++m_at;
    return true;
}

bool JsonPullReader::nextKey(QByteArrayView& key)
{
    if (!closeOrSeparate('}'))
        return false;
    skipWhitespace();
    if (!scanString(key))
        return false;
    skipWhitespace();
    if (m_at == m_end || *m_at != ':')
        return fail();
    ++m_at;
    return true;
}

bool JsonPullReader::nextElement()
{
    return closeOrSeparate(']');
}

bool JsonPullReader::scanString(QByteArrayView& value)
{
    if (m_failed || m_at == m_end || *m_at != '"')
        return fail();
    const char* const start = ++m_at;
    const char* at = start;
    const char* run = start; // the plain bytes since the last escape
    bool escaped = false;
    for (;;) {
        while (at < m_end && !isSpecialInString(*at))
            ++at;
        if (at == m_end || static_cast<unsigned char>(*at) < 0x20)
            return fail();
        if (*at == '"')
            break;
        if (*at == '\\') {
            if (!escaped)
                m_decoded.clear();
            escaped = true;
            m_decoded.append(run, at);
            if (!decodeEscape(at))
                return fail();
            run = at;
            continue;
        }
        const int length = utf8SequenceLength(at, m_end);
        if (length == 0)
            return fail();
        at += length;
    }
    if (escaped) {
        m_decoded.append(run, at);
        value = QByteArrayView(m_decoded.data(), qsizetype(m_decoded.size()));
    } else {
        value = QByteArrayView(start, at - start);
    }
    m_at = at + 1;
    return true;
}

bool JsonPullReader::decodeEscape(const char*& at)
{
    // `at` is on the backslash; on success it is moved past the escape.
    if (m_end - at < 2)
        return false;
    const char kind = at[1];
    static constexpr std::string_view simple = "\"\\/bfnrt";
    static constexpr std::string_view meaning = "\"\\/\b\f\n\r\t";
    if (const std::size_t which = simple.find(kind); which != std::string_view::npos) {
        m_decoded += meaning[which];
        at += 2;
        return true;
    }
    if (kind != 'u')
        return false;
    const int unit = hexQuad(at + 2, m_end);
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
        return false;
    at += 6;
    if (unit < 0xD800 || unit > 0xDBFF) {
        appendUtf8(m_decoded, char32_t(unit));
        return true;
    }
    // A high surrogate must be followed by an escaped low one.
    if (m_end - at < 2 || at[0] != '\\' || at[1] != 'u')
        return false;
    const int low = hexQuad(at + 2, m_end);
    if (low < 0xDC00 || low > 0xDFFF)
        return false;
    at += 6;
    appendUtf8(m_decoded, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
    return true;
}

bool JsonPullReader::readUtf8(QByteArrayView& value)
{
    skipWhitespace();
    return scanString(value);
}

bool JsonPullReader::readString(QString& value)
{
    QByteArrayView text;
    if (!readUtf8(text))
        return false;
    value = QString::fromUtf8(text);
    return true;
}

bool JsonPullReader::scanNumber(double* read)
{
    const char* const start = m_at;
    const char* at = m_at;
    const auto digits = [&] {
        const char* first = at;
        while (at < m_end && isDigit(*at))
            ++at;
        return at - first;
    };
    if (at < m_end && *at == '-')
        ++at;
    const char* const mantissa = at;
    if (at < m_end && *at == '0')
        ++at;
    else if (digits() == 0)
        return fail();
    if (at < m_end && *at == '.') {
        ++at;
        if (digits() == 0)
            return fail();
    }
    const char* const mantissaEnd = at;
    if (at < m_end && (*at == 'e' || *at == 'E')) {
        ++at;
        if (at < m_end && (*at == '+' || *at == '-'))
            ++at;
        if (digits() == 0)
            return fail();
    }
    // Qt's reader is exact and ignores the locale; not every C++ library reads floating point with from_chars.
    bool converted = false;
    const double value = QByteArrayView(start, at - start).toDouble(&converted);
    if (!converted || !std::isfinite(value))
        return fail();
    // A non-zero that rounds to zero is no number either.
    if (value == 0 && std::string_view(mantissa, std::size_t(mantissaEnd - mantissa)).find_first_of("123456789") !=
                          std::string_view::npos)
        return fail();
    m_at = at;
    if (read)
        *read = value;
    return true;
}

bool JsonPullReader::readDouble(double& value)
{
    if (peek() != Kind::Number)
        return fail();
    return scanNumber(&value);
}

bool JsonPullReader::scanLiteral(QByteArrayView word)
{
    if (m_end - m_at < word.size() || QByteArrayView(m_at, word.size()) != word)
        return fail();
    m_at += word.size();
    return true;
}

bool JsonPullReader::readBool(bool& value)
{
    if (peek() != Kind::Bool)
        return fail();
    value = *m_at == 't';
    return scanLiteral(value ? "true" : "false");
}

bool JsonPullReader::readNull()
{
    if (peek() != Kind::Null)
        return fail();
    return scanLiteral("null");
}

// One scalar read past, or one container entered.
bool JsonPullReader::skipOne()
{
    switch (peek()) {
    case Kind::Object:
        return enterObject();
    case Kind::Array:
        return enterArray();
    case Kind::String: {
        QByteArrayView ignored;
        return scanString(ignored);
    }
    case Kind::Number:
        return scanNumber(nullptr);
    case Kind::Bool: {
        bool ignored = false;
        return readBool(ignored);
    }
    case Kind::Null:
        return readNull();
    case Kind::None:
        break;
    }
    return fail();
}

bool JsonPullReader::skipValue()
{
    const std::size_t depth = m_open.size();
    if (!skipOne())
        return false;
    while (m_open.size() > depth) {
        QByteArrayView ignored;
        const bool more = m_open.back() == '{' ? nextKey(ignored) : nextElement();
        if (m_failed)
            return false;
        if (more && !skipOne())
            return false;
    }
    return true;
}

bool JsonPullReader::finish()
{
    if (m_failed || !m_open.empty())
        return fail();
    skipWhitespace();
    return m_at == m_end || fail();
}

} // namespace sandlark
