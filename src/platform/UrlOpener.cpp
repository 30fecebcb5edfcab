#include "platform/UrlOpener.h"

#include "platform/linux/XdgUrlOpener.h"

namespace vantorel {

namespace {
UrlOpener* g_opener = nullptr;
}

UrlOpener& UrlOpener::standard()
{
    if (g_opener) return *g_opener;
    static XdgUrlOpener opener;
    return opener;
}

void UrlOpener::setStandard(UrlOpener* opener)
{
    g_opener = opener;
}

} // namespace vantorel
