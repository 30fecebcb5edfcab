// The desktop calendar service's client library on its own, as the start-up benchmark's
// reference: a registry, a client connected to one calendar, one query of its items; prints how
// many it read and ends. Nothing else is linked, so its start costs what a small client's does.
//
// Usage: eds_connect_query <calendar source UID> <query>
#include <libecal/libecal.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <calendar source UID> <query>\n", argv[0]);
        return 2;
    }
    GError* error = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry) {
        std::fprintf(stderr, "no registry: %s\n", error->message);
        return 1;
    }
    ESource* source = e_source_registry_ref_source(registry, argv[1]);
    if (!source) {
        std::fprintf(stderr, "no calendar %s\n", argv[1]);
        return 1;
    }
    EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, &error);
    if (!client) {
        std::fprintf(stderr, "not connected: %s\n", error->message);
        return 1;
    }
    GSList* components = nullptr;
    if (!e_cal_client_get_object_list_as_comps_sync(E_CAL_CLIENT(client), argv[2], &components, nullptr, &error)) {
        std::fprintf(stderr, "not read: %s\n", error->message);
        return 1;
    }
    std::printf("components %u\n", g_slist_length(components));
    std::fflush(stdout);
    g_slist_free_full(components, g_object_unref);
    g_object_unref(client);
    g_object_unref(source);
    g_object_unref(registry);
    return 0;
}
