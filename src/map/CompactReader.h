#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>

namespace sandlark {

// Reads the little-endian fields of the map's compact data (base map, places); any read past the end marks the
// whole input bad.
class CompactReader {
public:
    explicit CompactReader(const QByteArray& data) : m_data(data) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_position == m_data.size(); }
    qsizetype position() const { return m_position; }
    bool skip(qsizetype length) { return take(length); }
    // The next `length` bytes (empty when there are fewer).
    QByteArray bytes(qsizetype length)
    {
        if (length < 0 || !take(length))
            return {};
        return m_data.mid(m_position - length, length);
    }

    bool expect(const char* bytes, qsizetype length)
    {
        if (!take(length) || std::memcmp(m_data.constData() + m_position - length, bytes, length) != 0)
            m_ok = false;
        return m_ok;
    }

    quint8 byte()
    {
        if (!take(1))
            return 0;
        return static_cast<quint8>(m_data[m_position - 1]);
    }

    double float64()
    {
        if (!take(8))
            return 0;
        const quint64 bits = qFromLittleEndian<quint64>(m_data.constData() + m_position - 8);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    quint64 varint()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 next = byte();
            if (!m_ok)
                return 0;
            value |= quint64(next & 0x7F) << shift;
            if (!(next & 0x80))
                return value;
        }
        m_ok = false;
        return 0;
    }

    qint64 zigzag()
    {
        const quint64 value = varint();
        return static_cast<qint64>(value >> 1) ^ -static_cast<qint64>(value & 1);
    }

    // A count of items that each take at least `minimumBytes`: never more than the input can hold.
    qsizetype count(qsizetype minimumBytes)
    {
        const quint64 value = varint();
        if (value > quint64(m_data.size() - m_position) / quint64(minimumBytes))
            m_ok = false;
        return m_ok ? static_cast<qsizetype>(value) : 0;
    }

private:
    bool take(qsizetype length)
    {
        if (!m_ok || m_data.size() - m_position < length) {
            m_ok = false;
            return false;
        }
        m_position += length;
        return true;
    }

    const QByteArray& m_data;
    qsizetype m_position = 0;
    bool m_ok = true;
};

} // namespace sandlark
