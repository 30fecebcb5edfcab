#pragma once

#include "platform/KeyboardLayout.h"

#include <QHash>

namespace vantorel::test {

// A keyboard whose keys sit where a standard keyboard has them (X key code = evdev + 8) and type
// what the test sets in `typed`, by X key code.
class FakeKeyboardLayout : public KeyboardLayout {
public:
    QHash<quint32, quint32> codes; // X key code -> stored key code
    QHash<quint32, QString> typed;

    std::optional<quint32> keyCode(quint32 nativeScanCode) const override
    {
        if (const auto it = codes.constFind(nativeScanCode); it != codes.constEnd()) return *it;
        return std::nullopt;
    }
    QString unmodifiedText(quint32 nativeScanCode) const override { return typed.value(nativeScanCode); }
};

} // namespace vantorel::test
