#include "calendar/EdsLibrary.h"

#include <dlfcn.h>

namespace vantorel {

namespace {

// The run-time name of the client library; its own dependencies come with it.
constexpr const char* libraryName = "libecal-2.0.so.2";

std::expected<const EdsLibrary*, QString> open()
{
    void* handle = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::unexpected(QString::fromLocal8Bit(::dlerror()));
    static EdsLibrary library;
#define VANTOREL_EDS_RESOLVE(name)                                                                           \
    library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                              \
    if (!library.name)                                                                                       \
        return std::unexpected(                                                                              \
            QStringLiteral("%1 lacks %2").arg(QLatin1StringView(libraryName), QLatin1StringView(#name)));
    VANTOREL_EDS_FUNCTIONS(VANTOREL_EDS_RESOLVE)
#undef VANTOREL_EDS_RESOLVE
    return &library;
}

} // namespace

std::expected<const EdsLibrary*, QString> EdsLibrary::load()
{
    static const std::expected<const EdsLibrary*, QString> loaded = open();
    return loaded;
}

} // namespace vantorel
