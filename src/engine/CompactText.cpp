#include "engine/CompactText.h"

#include <QRandomGenerator>

#include <zlib.h>

namespace vantorel {

namespace {

// Below this, deflating saves too little to pay for the reading.
constexpr qsizetype deflateFrom = 256;
// Marks deflated bytes: never the first byte of UTF-8.
constexpr char deflatedMark = '\xFF';
// The mark, the digest (8 bytes), and the length before the zlib stream.
constexpr qsizetype digestAt = 1;
constexpr qsizetype lengthAt = 9;
constexpr qsizetype deflatedHead = 13;

// The key of this process's digests: drawn once, so that nobody outside can aim at it.
quint64 digestKey()
{
    static const quint64 key = QRandomGenerator::system()->generate64();
    return key;
}

quint64 digestOf(const QByteArray& utf8)
{
    return quint64(qHashBits(utf8.constData(), size_t(utf8.size()), size_t(digestKey())));
}

void putBigEndian(uchar* at, quint64 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        at[i] = uchar(value);
}

quint64 readBigEndian(const uchar* at, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | at[i];
    return value;
}

// One compressor per thread, reset for each text: setting one up costs a quarter of a megabyte
// cleared and freed again, far more than deflating a few kilobytes of notes.
class Compressor {
public:
    Compressor() { m_ready = deflateInit(&m_stream, 1) == Z_OK; }
    ~Compressor()
    {
        if (m_ready) deflateEnd(&m_stream);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // The mark, the text's digest, then the text in the form qUncompress reads (its length,
    // big-endian, then the zlib stream); empty when it could not be deflated.
    QByteArray deflated(const QByteArray& text)
    {
        if (!m_ready || deflateReset(&m_stream) != Z_OK) return {};
        const auto size = uLong(text.size());
        QByteArray out(qsizetype(deflatedHead + deflateBound(&m_stream, size)), Qt::Uninitialized);
        auto* head = reinterpret_cast<uchar*>(out.data());
        head[0] = uchar(deflatedMark);
        putBigEndian(head + digestAt, digestOf(text), 8);
        putBigEndian(head + lengthAt, size, 4);
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
        m_stream.avail_in = uInt(size);
        m_stream.next_out = head + deflatedHead;
        m_stream.avail_out = uInt(out.size() - deflatedHead);
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END) return {};
        out.resize(qsizetype(deflatedHead + m_stream.total_out));
        return out;
    }

private:
    z_stream m_stream {};
    bool m_ready = false;
};

} // namespace

CompactText CompactText::from(const QString& text)
{
    CompactText out = plain(text.toUtf8());
    out.compact();
    return out;
}

CompactText CompactText::plain(QByteArray utf8)
{
    CompactText out;
    // Made valid now, so that equal texts have equal bytes and plain bytes never look deflated.
    out.m_bytes = utf8.isValidUtf8() ? std::move(utf8) : QString::fromUtf8(utf8).toUtf8();
    return out;
}

void CompactText::compact()
{
    if (!isDeflated() && m_bytes.size() >= deflateFrom) {
        thread_local Compressor compressor;
        QByteArray deflated = compressor.deflated(m_bytes);
        if (!deflated.isEmpty() && deflated.size() < m_bytes.size() * 9 / 10) m_bytes = std::move(deflated);
    }
    m_bytes.squeeze();
}

QString CompactText::text() const
{
    return QString::fromUtf8(utf8());
}

bool CompactText::operator==(const CompactText& other) const
{
    if (m_bytes.isSharedWith(other.m_bytes) || m_bytes == other.m_bytes) return true;
    // Plain bytes are valid UTF-8: different bytes, different texts.
    if (!isDeflated() && !other.isDeflated()) return false;
    if (utf8Size() != other.utf8Size() || digest() != other.digest()) return false;
    return utf8() == other.utf8();
}

bool CompactText::isDeflated() const
{
    return !m_bytes.isEmpty() && m_bytes.front() == deflatedMark;
}

qsizetype CompactText::utf8Size() const
{
    if (!isDeflated()) return m_bytes.size();
    return qsizetype(readBigEndian(reinterpret_cast<const uchar*>(m_bytes.constData()) + lengthAt, 4));
}

quint64 CompactText::digest() const
{
    if (!isDeflated()) return digestOf(m_bytes);
    return readBigEndian(reinterpret_cast<const uchar*>(m_bytes.constData()) + digestAt, 8);
}

QByteArray CompactText::utf8() const
{
    if (!isDeflated()) return m_bytes;
    return qUncompress(reinterpret_cast<const uchar*>(m_bytes.constData()) + lengthAt, m_bytes.size() - lengthAt);
}

} // namespace vantorel
