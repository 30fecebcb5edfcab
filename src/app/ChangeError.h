#pragma once

#include <QString>

namespace vantorel {

// Why a change the user asked for was not kept: the input was refused as it stands (nothing
// changed), or the change could not be saved and was taken back.
struct ChangeError {
    enum class Kind { refused, notSaved };
    Kind kind = Kind::refused;
    // For `notSaved`: why, as the system said it ("could not write …: No space left on device").
    QString reason;
};

} // namespace vantorel
