#pragma once

#include "platform/KeyGrabber.h"

#include <QList>
#include <QMap>
#include <QSet>

namespace vantorel::test {

// A key-grab layer that records what is registered; combinations in `taken` are refused as if
// another application held them, and `installs` says whether a handler can be installed.
class FakeKeyGrabber : public KeyGrabber {
    Q_OBJECT
public:
    struct Registration {
        quint32 keyCode;
        quint32 modifiers;
        quint32 signature;
        quint32 id;
        QString description;
    };

    bool installs = true;
    bool installed = false;
    int removeCount = 0;
    QSet<QPair<quint32, quint32>> taken;
    QMap<quint64, Registration> registrations;
    QList<quint64> unregistered;

    bool install() override
    {
        installed = installs;
        return installed;
    }
    void remove() override
    {
        installed = false;
        ++removeCount;
    }
    std::optional<quint64> registerHotKey(
        quint32 keyCode, quint32 modifiers, quint32 signature, quint32 id, const QString& description) override
    {
        if (!installed || taken.contains({ keyCode, modifiers })) return std::nullopt;
        const quint64 reference = m_next++;
        registrations.insert(reference, { keyCode, modifiers, signature, id, description });
        return reference;
    }
    void unregisterHotKey(quint64 reference) override
    {
        unregistered.append(reference);
        registrations.remove(reference);
    }

    // The registration for `id`, if one is in force.
    std::optional<Registration> forId(quint32 id) const
    {
        for (const auto& registration : registrations)
            if (registration.id == id) return registration;
        return std::nullopt;
    }

    void press(quint32 signature, quint32 id) { emit pressed(signature, id); }

private:
    quint64 m_next = 1;
};

} // namespace vantorel::test
