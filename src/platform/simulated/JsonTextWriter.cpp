#include "platform/simulated/JsonTextWriter.h"

#include <QLocale>

#include <cmath>

namespace sandlark {

namespace {

// A character written as itself.
constexpr bool isPlainAscii(char16_t code)
{
    return code >= 0x20 && code < 0x80 && code != '"' && code != '\\';
}

} // namespace

void JsonTextWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_empty.isEmpty()) {
        if (!m_empty.last())
            m_text += ',';
        m_empty.last() = false;
    }
}

void JsonTextWriter::clear()
{
    // Keeps the text's room for the next document.
    m_text.resize(0);
    m_empty.clear();
    m_afterKey = false;
}

void JsonTextWriter::beginObject()
{
    beforeValue();
    m_text += '{';
    m_empty.append(true);
}

void JsonTextWriter::endObject()
{
    m_empty.removeLast();
    m_text += '}';
}

void JsonTextWriter::beginArray()
{
    beforeValue();
    m_text += '[';
    m_empty.append(true);
}

void JsonTextWriter::endArray()
{
    m_empty.removeLast();
    m_text += ']';
}

void JsonTextWriter::key(const char* name)
{
    beforeValue();
    m_text += '"';
    m_text += name;
    m_text += "\":";
    m_afterKey = true;
}

void JsonTextWriter::string(const QString& text)
{
    beforeValue();
    m_text += '"';
    // Runs of ASCII that need no escape, most of the text, are copied in at once. From the first character that
    // is not ASCII on, the rest goes through UTF-8 (a surrogate pair is never split: its first half is that
    // character).
    const qsizetype size = text.size();
    qsizetype next = 0;
    while (next < size) {
        qsizetype end = next;
        while (end < size && isPlainAscii(text[end].unicode()))
            ++end;
        appendAscii(QStringView(text).sliced(next, end - next));
        if (end == size)
            break;
        if (text[end].unicode() >= 0x80) {
            escapeUtf8(QStringView(text).sliced(end).toUtf8());
            break;
        }
        escape(char(text[end].unicode()));
        next = end + 1;
    }
    m_text += '"';
}

void JsonTextWriter::appendAscii(QStringView text)
{
    const qsizetype at = m_text.size();
    m_text.resize(at + text.size());
    char* out = m_text.data() + at;
    for (const QChar character : text)
        *out++ = char(character.unicode());
}

void JsonTextWriter::escapeUtf8(const QByteArray& bytes)
{
    // Every byte of a multi-byte UTF-8 sequence is 0x80 or more: only ASCII needs a look.
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x20 && byte != '"' && byte != '\\')
            m_text += byte;
        else
            escape(byte);
    }
}

void JsonTextWriter::escape(char byte)
{
    static constexpr char hex[] = "0123456789abcdef";
    switch (byte) {
    case '"':
        m_text += "\\\"";
        break;
    case '\\':
        m_text += "\\\\";
        break;
    case '\b':
        m_text += "\\b";
        break;
    case '\f':
        m_text += "\\f";
        break;
    case '\n':
        m_text += "\\n";
        break;
    case '\r':
        m_text += "\\r";
        break;
    case '\t':
        m_text += "\\t";
        break;
    default: {
        const auto code = static_cast<unsigned char>(byte);
        m_text += "\\u00";
        m_text += hex[code >> 4];
        m_text += hex[code & 0xf];
    }
    }
}

void JsonTextWriter::number(double value)
{
    beforeValue();
    if (std::isfinite(value))
        m_text += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    else
        m_text += "null";
}

void JsonTextWriter::integer(qint64 value)
{
    beforeValue();
    m_text += QByteArray::number(value);
}

void JsonTextWriter::boolean(bool value)
{
    beforeValue();
    m_text += value ? "true" : "false";
}

void JsonTextWriter::null()
{
    beforeValue();
    m_text += "null";
}

void JsonTextWriter::strings(const QStringList& texts)
{
    beginArray();
    for (const QString& text : texts)
        string(text);
    endArray();
}

} // namespace sandlark
