#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string>

namespace sandlark {

// Reads JSON text one value at a time, in one pass and without building a document, for readers that
// look at a few members of a large text and skip the rest. It takes only strict JSON: UTF-8 without a
// byte order mark, the standard escapes, numbers that are finite (and not a non-zero that rounds to
// zero), nesting at most `maxDepth` deep, nothing but whitespace after the value. Anything else fails
// the reader: once failed, every call answers false (or Kind::None) and the text counts as unread, never
// as partly read.
//
// The caller walks the text: enterObject()/nextKey() for an object's members, enterArray()/
// nextElement() for an array's elements, one read or skipValue() per value, finish() at the end.
class JsonPullReader {
public:
    static constexpr int maxDepth = 512;

    enum class Kind { Object, Array, String, Number, Bool, Null, None };

    explicit JsonPullReader(QByteArrayView text);

    // The kind of the next value (whitespace skipped); None on bad text or after a failure.
    Kind peek();

    bool enterObject();
    // Moves to the next member of the object being read and gives its key (decoded UTF-8, valid until
    // the next call). False at the object's end (which is then left) or on failure.
    bool nextKey(QByteArrayView& key);

    bool enterArray();
    // Moves to the next element of the array being read. False at the array's end or on failure.
    bool nextElement();

    bool readString(QString& value);
    // The next string as decoded UTF-8, valid until the next call.
    bool readUtf8(QByteArrayView& value);
    bool readBool(bool& value);
    // A number, as the nearest double.
    bool readDouble(double& value);
    bool readNull();
    // Reads past the next value of any kind, checking it as strictly as the reads do.
    bool skipValue();

    // True when the whole text has been read and was valid: every container left, only whitespace after.
    bool finish();

    bool failed() const { return m_failed; }
    // How far into the text the reader is: after a failure, where the text went wrong.
    qsizetype offset() const { return m_at - m_start; }

private:
    bool fail();
    bool expectOpen(char open);
    bool closeOrSeparate(char close);
    void skipWhitespace();
    // The string at the current place: a view of the text when it has no escapes, else decoded into
    // m_decoded. Checks its UTF-8.
    bool scanString(QByteArrayView& value);
    bool decodeEscape(const char*& at);
    bool scanNumber(double* read);
    bool scanLiteral(QByteArrayView word);
    bool skipOne();

    const char* m_start;
    const char* m_at;
    const char* m_end;
    std::string m_open; // the containers being read, innermost last: '{' or '['
    std::string m_decoded;
    bool m_atContainerStart = false;
    bool m_failed = false;
};

} // namespace sandlark
