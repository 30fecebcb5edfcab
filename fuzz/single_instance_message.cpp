// The messages a later process sends to the running one over the single-instance socket, as
// the running one reads them: one after the other from the bytes received so far.
#include "platform/SingleInstance.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    qint64 position = -1;
    while (buffer.pos() != position) {
        position = buffer.pos();
        const auto arguments = SingleInstance::readMessage(buffer);
        if (!arguments) {
            // Nothing of an incomplete message is taken; a broken one ends the connection.
            if (arguments.error() == SingleInstance::MessageError::incomplete && buffer.pos() != position)
                std::abort();
            break;
        }
    }
    return 0;
}
