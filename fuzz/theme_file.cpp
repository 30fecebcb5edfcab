// Reading a theme file: whatever decodes must be a valid theme, and a theme written to a file
// must read back as the same theme. Writing may refuse only a file that would be too large.
#include "engine/AlertThemeDefinition.h"

#include "FuzzSupport.h"

#include <cstdint>

using namespace vantorel;
using vantorel::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto theme = AlertThemeDefinition::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!theme) {
        check(AlertThemeDefinition::errorFromMessage(AlertThemeDefinition::message(theme.error())) == theme.error());
        return 0;
    }
    check(theme->validated().has_value());
    const auto file = theme->encoded();
    if (!file) {
        check(file.error() == AlertThemeDefinition::ValidationError::size);
        return 0;
    }
    const auto reread = AlertThemeDefinition::decode(*file);
    check(reread.has_value() && *reread == *theme);
    check(reread->encoded() == file);
    return 0;
}
