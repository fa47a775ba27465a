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
    static constexpr char hex[] = "0123456789abcdef";
    m_text += '"';
    // Every byte of a multi-byte UTF-8 sequence is 0x80 or more: only ASCII needs a look.
    for (const char byte : text.toUtf8()) {
        const auto code = static_cast<unsigned char>(byte);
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
        default:
            if (code < 0x20) {
                m_text += "\\u00";
                m_text += hex[code >> 4];
                m_text += hex[code & 0xf];
            } else {
                m_text += byte;
            }
        }
    }
    m_text += '"';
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
