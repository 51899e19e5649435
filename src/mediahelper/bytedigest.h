#pragma once

// A digest of bytes that come in pieces of any size: XXH64 with no key of
// the process's own, so that a reader in another process finds the same
// digest for the same bytes. It tells damaged bytes from whole ones; against
// intent it would not have to, since a process that could forge it could
// write into the user's files anyway.

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstring>

class ByteDigest
{
public:
    void add(const char *data, qsizetype length)
    {
        m_bytes += length;
        const auto *p = reinterpret_cast<const uchar *>(data);
        if (m_held > 0) {
            const qsizetype take = std::min<qsizetype>(length, Stripe - m_held);
            std::memcpy(m_stripe + m_held, p, size_t(take));
            m_held += take;
            p += take;
            length -= take;
            if (m_held < Stripe)
                return;
            stripe(m_stripe);
            m_held = 0;
        }
        // The four lanes in locals: the bytes, read as uchar, could alias
        // the members, which would go to memory after every round.
        quint64 v0 = m_v[0], v1 = m_v[1], v2 = m_v[2], v3 = m_v[3];
        for (; length >= Stripe; p += Stripe, length -= Stripe) {
            v0 = round(v0, qFromLittleEndian<quint64>(p));
            v1 = round(v1, qFromLittleEndian<quint64>(p + 8));
            v2 = round(v2, qFromLittleEndian<quint64>(p + 16));
            v3 = round(v3, qFromLittleEndian<quint64>(p + 24));
        }
        m_v[0] = v0;
        m_v[1] = v1;
        m_v[2] = v2;
        m_v[3] = v3;
        std::memcpy(m_stripe, p, size_t(length));
        m_held = length;
    }

    qint64 bytes() const { return m_bytes; }

    // The digest of the bytes added so far, in hexadecimal digits.
    QByteArray result() const
    {
        quint64 h = m_bytes >= Stripe
                        ? rotl(m_v[0], 1) + rotl(m_v[1], 7) + rotl(m_v[2], 12) + rotl(m_v[3], 18)
                        : P5;
        if (m_bytes >= Stripe)
            for (quint64 v : m_v)
                h = (h ^ round(0, v)) * P1 + P4;
        h += quint64(m_bytes);
        const uchar *p = m_stripe;
        qsizetype left = m_held;
        for (; left >= 8; p += 8, left -= 8)
            h = rotl(h ^ round(0, qFromLittleEndian<quint64>(p)), 27) * P1 + P4;
        if (left >= 4) {
            h = rotl(h ^ (quint64(qFromLittleEndian<quint32>(p)) * P1), 23) * P2 + P3;
            p += 4;
            left -= 4;
        }
        for (; left > 0; ++p, --left)
            h = rotl(h ^ (quint64(*p) * P5), 11) * P1;
        h ^= h >> 33;
        h *= P2;
        h ^= h >> 29;
        h *= P3;
        h ^= h >> 32;
        return QByteArray::number(h, 16);
    }

    static QByteArray of(const QByteArray &bytes)
    {
        ByteDigest digest;
        digest.add(bytes.constData(), bytes.size());
        return digest.result();
    }

private:
    static constexpr quint64 P1 = 11400714785074694791ULL;
    static constexpr quint64 P2 = 14029467366897019727ULL;
    static constexpr quint64 P3 = 1609587929392839161ULL;
    static constexpr quint64 P4 = 9650029242287828579ULL;
    static constexpr quint64 P5 = 2870177450012600261ULL;
    static constexpr qsizetype Stripe = 32;

    static quint64 rotl(quint64 x, int r) { return (x << r) | (x >> (64 - r)); }
    static quint64 round(quint64 acc, quint64 input) { return rotl(acc + input * P2, 31) * P1; }
    void stripe(const uchar *p)
    {
        for (int i = 0; i < 4; ++i)
            m_v[i] = round(m_v[i], qFromLittleEndian<quint64>(p + 8 * i));
    }

    quint64 m_v[4] = {P1 + P2, P2, 0, quint64(0) - P1};
    uchar m_stripe[Stripe] = {};
    qsizetype m_held = 0;
    qint64 m_bytes = 0;
};
