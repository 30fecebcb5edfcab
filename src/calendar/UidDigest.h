#pragma once

#include <QHashFunctions>
#include <QStringView>
#include <compare>

namespace vantorel {

// A calendar item's UID as the folder store judges duplicates by it, and as a file whose events
// all ended keeps it: the first 128 bits of its SHA-256. Ten thousand such files then hold no
// text each, and no file can be written so that it passes for another's UID. An empty UID stays
// empty: it makes no file a duplicate.
struct UidDigest {
    quint64 high = 0;
    quint64 low = 0;

    static UidDigest of(QStringView uid);
    bool isEmpty() const { return high == 0 && low == 0; }
    // What a block's sorted list of hashes holds.
    quint32 shortHash() const { return quint32(low); }
    auto operator<=>(const UidDigest&) const = default;
    friend size_t qHash(const UidDigest& digest, size_t seed = 0) { return qHashMulti(seed, digest.high, digest.low); }
};

} // namespace vantorel
