/*
 * Looks resources up in the compiled-in Qt resources, through one bundle made on first use.
 */
#include "platform/ResourceBundle.h"

#include <QFileInfo>

namespace vantorel {

const ResourceBundle& ResourceBundle::main()
{
    static const QtResourceBundle bundle;
    return bundle;
}

std::optional<QString> QtResourceBundle::path(const QString& name, const QString& extension) const
{
    // Empty names, and any name holding ".." anywhere, are refused.
    if (name.isEmpty() || name.contains(QLatin1String(".."))) return std::nullopt;
    const QString path = QStringLiteral(":/") + name + QLatin1Char('.') + extension;
    const QFileInfo info(path);
    // A folder by that name counts as missing.
    if (!info.exists() || !info.isFile()) return std::nullopt;
    return path;
}

} // namespace vantorel
