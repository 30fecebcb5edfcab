// GIO's headers name struct fields after Qt's keywords: they come before any Qt header.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/linux/DesktopApplication.h"

#include <memory>

namespace vantorel {

namespace {

// Deleter that drops one GObject reference, for the `AppInfo` owner below.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GAppInfo, Unref>;

QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// Only desktop-file applications are described. A missing display name falls back to the id.
std::optional<DesktopApplication> describe(GAppInfo* info)
{
    if (!info || !G_IS_DESKTOP_APP_INFO(info)) return std::nullopt;
    DesktopApplication app;
    app.id = text(g_app_info_get_id(info));
    app.name = text(g_app_info_get_display_name(info));
    app.exec = text(g_app_info_get_commandline(info));
    if (app.name.isEmpty()) app.name = app.id;
    return app;
}

} // namespace

std::optional<DesktopApplication> DesktopApplication::forScheme(const QString& scheme)
{
    if (scheme.isEmpty()) return std::nullopt;
    // The returned reference is owned here and released when `info` goes out of scope.
    const AppInfo info(g_app_info_get_default_for_uri_scheme(scheme.toUtf8().constData()));
    return describe(info.get());
}

std::optional<DesktopApplication> DesktopApplication::forContentType(const QString& contentType)
{
    const QByteArray type = contentType.toUtf8();
    const AppInfo chosen(g_app_info_get_default_for_type(type.constData(), FALSE));
    // The caller owns this list and each reference in it. Both are released together further down.
    GList* exact = g_app_info_get_recommended_for_type(type.constData());
    std::optional<DesktopApplication> found;
    // The user's choice where it declares the type; else the first that does.
    for (GList* item = exact; item && !found; item = item->next) {
        auto* info = static_cast<GAppInfo*>(item->data);
        if (chosen && g_app_info_equal(info, chosen.get())) found = describe(info);
    }
    // When the default is not among them, or there is no default, the first recommended
    // application is taken. An empty list gives nothing.
    if (!found && exact) found = describe(static_cast<GAppInfo*>(exact->data));
    g_list_free_full(exact, g_object_unref);
    return found;
}

Fallible<> DesktopApplication::launch(const QList<QUrl>& addresses) const
{
    // The application is looked up again by id, so an application uninstalled since it was
    // described is reported by name.
    const AppInfo info(G_APP_INFO(g_desktop_app_info_new(id.toUtf8().constData())));
    if (!info) return std::unexpected(QStringLiteral("%1 is no longer installed.").arg(name));
    QList<QByteArray> encoded;
    GList* uris = nullptr;
    for (const QUrl& address : addresses) encoded.append(address.toEncoded());
    // The list points into the buffers of `encoded`, which is complete before any pointer is taken
    // and outlives the launch.
    for (const QByteArray& uri : encoded) uris = g_list_append(uris, const_cast<char*>(uri.constData()));
    GError* error = nullptr;
    const bool launched = g_app_info_launch_uris(info.get(), uris, nullptr, &error);
    // This frees only the list links. The strings belong to `encoded`.
    g_list_free(uris);
    if (launched) return {};
    // The system's message ends in a full stop: "No such file" becomes "<name> could not be
    // started: No such file.".
    QString why = error ? text(error->message) : QString();
    if (error) g_error_free(error);
    if (why.isEmpty()) return std::unexpected(QStringLiteral("%1 could not be started.").arg(name));
    if (!why.endsWith(u'.')) why.append(u'.');
    return std::unexpected(QStringLiteral("%1 could not be started: %2").arg(name, why));
}

} // namespace vantorel
