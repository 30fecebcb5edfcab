/*
 * Loads the calendar client library at run time and fills one static table with a pointer for each
 * listed function, so nothing here links against it. `load` runs the opening once and keeps its
 * result, setting the global `eds` only on success; the other members wrap errors, signal
 * connections and texts around that table. Inside these members, unqualified names such as
 * `g_signal_connect_data` find the table's pointers before any global function.
 */
#include "calendar/EdsLibrary.h"

#include <dlfcn.h>

namespace vantorel {

namespace {

// The run-time name of the client library; its own dependencies come with it.
constexpr const char* libraryName = "libecal-2.0.so.2";

std::expected<const EdsLibrary*, QString> open()
{
    // RTLD_NOW makes an unresolvable dependency fail here rather than at a later call; RTLD_LOCAL
    // keeps the library's symbols out of the process's global namespace.
    void* handle = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::unexpected(QString::fromLocal8Bit(::dlerror()));
    // Static, so the pointer handed out stays valid for the life of the process.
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

const EdsLibrary* eds = nullptr;

std::expected<const EdsLibrary*, QString> EdsLibrary::load()
{
    // Initialised once, and a failure is kept as well: a later call returns the same error without
    // trying to open the library again.
    static const std::expected<const EdsLibrary*, QString> loaded = open();
    if (loaded) eds = *loaded;
    return loaded;
}

bool EdsLibrary::Error::isGone() const
{
    // Reads the error domain through `eds`, so it may only be called after a successful `load`.
    return e && e->domain == eds->e_cal_client_error_quark() && e->code == E_CAL_CLIENT_ERROR_OBJECT_NOT_FOUND;
}

void EdsLibrary::connectSignal(gpointer instance, const char* name, GCallback callback, gpointer data) const
{
    g_signal_connect_data(instance, name, callback, data, nullptr, GConnectFlags(0));
}

void EdsLibrary::disconnectSignals(gpointer instance, gpointer data) const
{
    g_signal_handlers_disconnect_matched(instance, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
}

QString EdsLibrary::fromUtf8(const gchar* text)
{
    // A null text gives a null QString rather than an empty one.
    return text ? QString::fromUtf8(text) : QString();
}

QByteArray EdsLibrary::ownedText(gchar* text)
{
    if (!text) return {};
    QByteArray out(text);
    g_free(text);
    return out;
}

} // namespace vantorel
