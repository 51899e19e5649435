#pragma once

#include <QList>
#include <QVariant>
#include <QtGlobal>
#include <cmath>

namespace Schema {

// A small deterministic generator (xorshift): the same sequence on every
// machine, so generated sample and benchmark catalogues are the same files
// for the same seed and count.
class Sequence
{
public:
    explicit Sequence(quint64 seed) : m_state(seed) {}
    quint32 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return quint32(m_state >> 16);
    }
    int below(int n) { return int(next() % quint32(n)); }
    template <typename T> const T &pick(const QList<T> &list)
    {
        return list.at(below(int(list.size())));
    }
    bool chance(int percent) { return below(100) < percent; }
    // Skewed towards small values, as real collections are (few artists
    // with many songs, many with few).
    int skewed(int n) { return int(double(n) * std::pow(double(below(1000000)) / 1000000.0, 2.0)); }
    // A key of 1000 + skewed(count), or NULL in nullPercent of the cases.
    QVariant keyOrNull(int count, int nullPercent)
    {
        return below(100) < nullPercent ? QVariant() : QVariant(1000 + skewed(count));
    }

private:
    quint64 m_state;
};

} // namespace Schema
