#include "platform/ResourceBundle.h"

#include <QFileInfo>

namespace vantorel {

namespace {
ResourceBundle* g_bundle = nullptr;
}

ResourceBundle& ResourceBundle::main()
{
    if (g_bundle) return *g_bundle;
    static QtResourceBundle bundle;
    return bundle;
}

void ResourceBundle::setMain(ResourceBundle* bundle)
{
    g_bundle = bundle;
}

std::optional<QString> QtResourceBundle::path(const QString& name, const QString& extension) const
{
    if (name.isEmpty() || name.contains(QLatin1String(".."))) return std::nullopt;
    const QString path = QStringLiteral(":/") + name + QLatin1Char('.') + extension;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return std::nullopt;
    return path;
}

} // namespace vantorel
