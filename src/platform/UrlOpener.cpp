/*
 * Supplies one XdgUrlOpener, made on first use, as the standard opener.
 */
#include "platform/UrlOpener.h"

#include "platform/linux/XdgUrlOpener.h"

namespace vantorel {

UrlOpener& UrlOpener::standard()
{
    static XdgUrlOpener opener;
    return opener;
}

} // namespace vantorel
