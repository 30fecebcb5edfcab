/*
 * Resolves resource names to paths only for the files named at construction. For example,
 * path("sounds/a", "wav") gives "bundle:/sounds/a.wav" when the set holds "sounds/a.wav", and
 * nothing otherwise.
 */
#pragma once

#include "platform/ResourceBundle.h"

#include <QSet>

namespace vantorel::test {

// Holds exactly the resources a test names ("sounds/VNL_Soft_Arrival.wav").
class FakeResourceBundle final : public ResourceBundle {
public:
    explicit FakeResourceBundle(QSet<QString> files = {})
        : m_files(std::move(files))
    {
    }

    std::optional<QString> path(const QString& name, const QString& extension) const override
    {
        const QString file = name + QLatin1Char('.') + extension;
        if (!m_files.contains(file)) return std::nullopt;
        return QStringLiteral("bundle:/") + file;
    }

    QSet<QString> m_files;
};

} // namespace vantorel::test
