#pragma once

// The service's headers come before Qt's: GLib names a structure member "signals", which Qt
// defines as a keyword. Casts are plain casts: a checked cast would call the library's type
// functions directly.
// clang-format off
#ifndef G_DISABLE_CAST_CHECKS
#define G_DISABLE_CAST_CHECKS
#endif
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>
// clang-format on

#include <QString>
#include <expected>

namespace vantorel {

// The desktop calendar service's client library, loaded when the service is first used rather
// than with the application: the library and what it brings (GIO, the mail library and its
// providers, HTTP, NSS, Kerberos) hold about 8 MB, which a desktop without the service never
// needs. Every function the store calls is here; nothing links the library itself.
#define VANTOREL_EDS_FUNCTIONS(F)                                                                            \
    F(e_source_registry_new)                                                                                 \
    F(e_source_registry_new_finish)                                                                          \
    F(e_source_registry_list_enabled)                                                                        \
    F(e_source_registry_list_sources)                                                                        \
    F(e_source_registry_ref_source)                                                                          \
    F(e_source_get_uid)                                                                                      \
    F(e_source_get_display_name)                                                                             \
    F(e_source_get_parent)                                                                                   \
    F(e_source_get_extension)                                                                                \
    F(e_source_selectable_get_color)                                                                         \
    F(e_source_backend_get_backend_name)                                                                     \
    F(e_source_mail_identity_get_address)                                                                    \
    F(e_client_is_readonly)                                                                                  \
    F(e_client_get_backend_property)                                                                         \
    F(e_client_get_backend_property_finish)                                                                  \
    F(e_cal_client_connect)                                                                                  \
    F(e_cal_client_connect_finish)                                                                           \
    F(e_cal_client_get_view)                                                                                 \
    F(e_cal_client_get_view_finish)                                                                          \
    F(e_cal_client_view_start)                                                                               \
    F(e_cal_client_view_stop)                                                                                \
    F(e_cal_client_view_set_flags)                                                                           \
    F(e_cal_client_get_object_list)                                                                          \
    F(e_cal_client_get_object_list_finish)                                                                   \
    F(e_cal_client_get_objects_for_uid)                                                                      \
    F(e_cal_client_get_objects_for_uid_finish)                                                               \
    F(e_cal_client_get_objects_for_uid_sync)                                                                 \
    F(e_cal_client_get_object_sync)                                                                          \
    F(e_cal_client_get_timezone)                                                                             \
    F(e_cal_client_get_timezone_finish)                                                                      \
    F(e_cal_client_error_quark)                                                                              \
    F(e_cal_client_modify_object_sync)                                                                       \
    F(e_cal_component_get_icalcomponent)                                                                     \
    F(e_cal_component_id_get_uid)                                                                            \
    F(e_cal_component_id_get_rid)                                                                            \
    F(i_cal_timezone_get_component)                                                                          \
    F(i_cal_component_as_ical_string)                                                                        \
    F(i_cal_component_get_uid)                                                                               \
    F(i_cal_component_new_from_string)                                                                       \
    F(i_cal_component_get_first_component)                                                                   \
    F(i_cal_object_get_native)                                                                               \
    F(g_object_ref)                                                                                          \
    F(g_object_unref)                                                                                        \
    F(g_signal_connect_data)                                                                                 \
    F(g_signal_handlers_disconnect_matched)                                                                  \
    F(g_cancellable_new)                                                                                     \
    F(g_cancellable_cancel)                                                                                  \
    F(g_io_error_quark)

struct EdsLibrary {
#define VANTOREL_EDS_POINTER(name) decltype(&::name) name = nullptr;
    VANTOREL_EDS_FUNCTIONS(VANTOREL_EDS_POINTER)
#undef VANTOREL_EDS_POINTER

    // The library with every function found, loaded on the first call (and kept: GLib's types
    // cannot be unloaded); why not, when it is missing or lacks one.
    static std::expected<const EdsLibrary*, QString> load();

    // An error a call of the library may leave, freed with its holder.
    struct Error {
        GError* e = nullptr;
        Error() = default;
        Error(const Error&) = delete;
        Error& operator=(const Error&) = delete;
        ~Error()
        {
            if (e) g_error_free(e);
        }
        GError** out() { return &e; }
        QString message() const { return e ? QString::fromUtf8(e->message) : QString(); }
        // Whether it says only that the item is no longer there (removed meanwhile).
        bool isGone() const;
    };

    // Handlers of an object's signal, told apart by their data: disconnected all at once.
    void connectSignal(gpointer instance, const char* name, GCallback callback, gpointer data) const;
    void disconnectSignals(gpointer instance, gpointer data) const;

    // A text the library lends; one it hands over, freed once copied.
    static QString fromUtf8(const gchar* text);
    static QByteArray ownedText(gchar* text);
};

// The library once `EdsLibrary::load` found it; everything that calls it runs only after.
extern const EdsLibrary* eds;

} // namespace vantorel
