#include "platform/simulated/JsonTextWriter.h"

#include <QLocale>

#include <cmath>

namespace sandlark {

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
    // ASCII, most of the text, goes straight in; from the first other character on the rest goes through
    // UTF-8 (a surrogate pair is never split: its first half is the first character that is not ASCII).
    qsizetype ascii = 0;
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code >= 0x80)
            break;
        if (code >= 0x20 && code != '"' && code != '\\')
            m_text += char(code);
        else
            escape(char(code));
        ++ascii;
    }
    if (ascii < text.size())
        escapeUtf8(QStringView(text).sliced(ascii).toUtf8());
    m_text += '"';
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
