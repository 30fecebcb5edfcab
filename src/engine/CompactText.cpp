#include "engine/CompactText.h"

#include <zlib.h>

namespace vantorel {

namespace {

// Below this, deflating saves too little to pay for the reading.
constexpr qsizetype deflateFrom = 256;
// Marks deflated bytes: never the first byte of UTF-8.
constexpr char deflatedMark = '\xFF';
// The mark and the length before the zlib stream.
constexpr qsizetype deflatedHead = 5;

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

    // The mark, then the text in the form qUncompress reads (its length, big-endian, then the
    // zlib stream); empty when it could not be deflated.
    QByteArray deflated(const QByteArray& text)
    {
        if (!m_ready || deflateReset(&m_stream) != Z_OK) return {};
        const auto size = uLong(text.size());
        QByteArray out(qsizetype(deflatedHead + deflateBound(&m_stream, size)), Qt::Uninitialized);
        auto* head = reinterpret_cast<uchar*>(out.data());
        head[0] = uchar(deflatedMark);
        head[1] = uchar(size >> 24);
        head[2] = uchar(size >> 16);
        head[3] = uchar(size >> 8);
        head[4] = uchar(size);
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
    if (utf8Size() != other.utf8Size()) return false;
    // Plain bytes are valid UTF-8: different bytes, different texts.
    if (!isDeflated() && !other.isDeflated()) return false;
    return utf8() == other.utf8();
}

bool CompactText::isDeflated() const
{
    return !m_bytes.isEmpty() && m_bytes.front() == deflatedMark;
}

qsizetype CompactText::utf8Size() const
{
    if (!isDeflated()) return m_bytes.size();
    const auto* head = reinterpret_cast<const uchar*>(m_bytes.constData());
    return qsizetype((uint(head[1]) << 24) | (uint(head[2]) << 16) | (uint(head[3]) << 8) | uint(head[4]));
}

QByteArray CompactText::utf8() const
{
    if (!isDeflated()) return m_bytes;
    return qUncompress(reinterpret_cast<const uchar*>(m_bytes.constData()) + 1, m_bytes.size() - 1);
}

} // namespace vantorel
