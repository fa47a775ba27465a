#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace sandlark {

// The wire form of the control socket: each message is one JSON object in UTF-8, preceded by its length
// in bytes as a 32-bit unsigned big-endian number. Every message carries "version".
namespace ControlProtocol {

inline constexpr int version = 1;
// Requests are a few hundred bytes; anything near this limit is not one of ours.
inline constexpr qint64 maxRequestBytes = 64 * 1024;
// Replies carry device lists and setup rows.
inline constexpr qint64 maxReplyBytes = 4 * 1024 * 1024;

// The object with its length prefix.
QByteArray frame(const QJsonObject& message);

} // namespace ControlProtocol

// Cuts a byte stream into messages. Pure: it only sees the bytes it is given.
class FrameReader {
public:
    explicit FrameReader(qint64 maxMessageBytes) : m_maxMessageBytes(maxMessageBytes) {}

    void append(const QByteArray& bytes) { m_buffer.append(bytes); }

    // The next whole message, or none while its bytes are still to come. Throws ControlProtocolError
    // (tooLarge as soon as the length is read, malformed for a body that is not a JSON object); the
    // stream cannot be read on after that.
    std::optional<QJsonObject> next();

    qint64 bufferedBytes() const { return m_buffer.size(); }

private:
    qint64 m_maxMessageBytes;
    QByteArray m_buffer;
};

} // namespace sandlark
