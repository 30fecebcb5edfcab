#include "platform/linux/CompactText.h"

namespace vantorel {

namespace {

// Below this, deflating saves too little to pay for the reading.
constexpr qsizetype deflateFrom = 256;

} // namespace

CompactText CompactText::from(const QString& text)
{
    CompactText out;
    out.m_bytes = text.toUtf8();
    if (out.m_bytes.size() >= deflateFrom) {
        QByteArray deflated = qCompress(out.m_bytes, 1);
        if (deflated.size() < out.m_bytes.size() * 9 / 10) {
            out.m_bytes = std::move(deflated);
            out.m_deflated = true;
        }
    }
    out.m_bytes.squeeze();
    return out;
}

QString CompactText::text() const
{
    return QString::fromUtf8(m_deflated ? qUncompress(m_bytes) : m_bytes);
}

} // namespace vantorel
