#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace sandlark {

// Compact JSON text written straight into bytes, member by member: for the parts of a document that grow with
// it, where building QJsonObject values first costs more than writing the text. Strings are escaped as JSON
// requires and written as UTF-8; a number that is not finite is written as null, as QJsonDocument does.
class JsonTextWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The next member's name, inside an object.
    void key(const char* name);

    void string(const QString& text);
    void number(double value);
    void integer(qint64 value);
    void boolean(bool value);
    void null();
    void strings(const QStringList& texts);

    const QByteArray& text() const { return m_text; }
    // Starts a new document.
    void clear();

private:
    // A comma before every value but the first of its array (an object's member has it before its key).
    void beforeValue();
    // Bytes of text in UTF-8, escaped where JSON asks; one byte that must be escaped (a control, quote or backslash).
    void escapeUtf8(const QByteArray& bytes);
    void escape(char byte);
    // ASCII text that needs no escape, appended at once.
    void appendAscii(QStringView text);

    QByteArray m_text;
    // Per open object or array, whether it holds nothing yet.
    QList<bool> m_empty;
    bool m_afterKey = false;
};

} // namespace sandlark
