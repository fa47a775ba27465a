/*
 * Turns a JSON object into a length-prefixed frame, and cuts such frames back out of a buffer that
 * may hold part of a message or several.
 */
#include "control/ControlProtocol.h"

#include "control/ControlProtocolError.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QtEndian>

namespace sandlark {

namespace {

constexpr qsizetype headerBytes = 4;

} // namespace

QByteArray ControlProtocol::frame(const QJsonObject& message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    QByteArray framed(headerBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), framed.data());
    framed.append(body);
    return framed;
}

std::optional<QJsonObject> FrameReader::next()
{
    if (m_buffer.size() < headerBytes)
        return std::nullopt;
    const qint64 length = qFromBigEndian<quint32>(m_buffer.constData());
    if (length > m_maxMessageBytes)
        throw ControlProtocolError::tooLarge(length, m_maxMessageBytes);
    // Both length checks come before the wait for the body, so a refused length does not keep the
    // reader buffering toward it.
    if (length == 0)
        throw ControlProtocolError::malformed(QStringLiteral("the message is empty"));
    // A body of 10 bytes needs 14 in the buffer. Until then nothing is removed, so the next call
    // reads the same prefix again.
    if (m_buffer.size() < headerBytes + length)
        return std::nullopt;
    const QByteArray body = m_buffer.mid(headerBytes, length);
    m_buffer.remove(0, headerBytes + length);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw ControlProtocolError::malformed(QStringLiteral("not JSON (%1)").arg(error.errorString()));
    if (!document.isObject())
        throw ControlProtocolError::malformed(QStringLiteral("not a JSON object"));
    return document.object();
}

} // namespace sandlark
