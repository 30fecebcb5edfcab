/*
 * Hashes the UID's UTF-8 bytes with SHA-256 and reads the first 16 bytes as two big-endian halves.
 * An empty UID gives the all-zero digest.
 */
#include "calendar/UidDigest.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace vantorel {

UidDigest UidDigest::of(QStringView uid)
{
    if (uid.isEmpty()) return {};
    const QByteArray sum = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256);
    UidDigest digest { qFromBigEndian<quint64>(sum.constData()), qFromBigEndian<quint64>(sum.constData() + 8) };
    // Zero is the empty UID's.
    if (digest.isEmpty()) digest.low = 1;
    return digest;
}

} // namespace vantorel
