#include "calendar/CompactText.h"

#include <zlib.h>

namespace vantorel {

namespace {

// Below this, deflating saves too little to pay for the reading.
constexpr qsizetype deflateFrom = 256;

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

    // The text in the form qUncompress reads (its length, big-endian, then the zlib stream);
    // empty when it could not be deflated.
    QByteArray deflated(const QByteArray& text)
    {
        if (!m_ready || deflateReset(&m_stream) != Z_OK) return {};
        const auto size = uLong(text.size());
        QByteArray out(qsizetype(4 + deflateBound(&m_stream, size)), Qt::Uninitialized);
        auto* head = reinterpret_cast<uchar*>(out.data());
        head[0] = uchar(size >> 24);
        head[1] = uchar(size >> 16);
        head[2] = uchar(size >> 8);
        head[3] = uchar(size);
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
        m_stream.avail_in = uInt(size);
        m_stream.next_out = head + 4;
        m_stream.avail_out = uInt(out.size() - 4);
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END) return {};
        out.resize(qsizetype(4 + m_stream.total_out));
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
    out.m_bytes = std::move(utf8);
    return out;
}

void CompactText::compact()
{
    if (!m_deflated && m_bytes.size() >= deflateFrom) {
        thread_local Compressor compressor;
        QByteArray deflated = compressor.deflated(m_bytes);
        if (!deflated.isEmpty() && deflated.size() < m_bytes.size() * 9 / 10) {
            m_bytes = std::move(deflated);
            m_deflated = true;
        }
    }
    m_bytes.squeeze();
}

QString CompactText::text() const
{
    return QString::fromUtf8(m_deflated ? qUncompress(m_bytes) : m_bytes);
}

} // namespace vantorel
