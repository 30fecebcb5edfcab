#pragma once

#include "alert/AlertSoundLength.h"

#include <QString>
#include <optional>

namespace vantorel {

class ResourceBundle;

// A music cue shipped with the application, in three lengths.
struct AlertSoundClip {
    // Our cues are PCM WAV files (the synthesiser writes them; every Linux sound stack plays them).
    static constexpr QLatin1StringView fileExtension { "wav" };

    QString id; // base name of the cue's resources, "VNL_…"
    QString title;
    double seconds = 0; // length of the brief version

    QString filename() const { return id + QLatin1Char('.') + fileExtension; }
    // The brief file, when `resources` have it.
    std::optional<QString> url(const ResourceBundle& resources) const;
    // The file of that length, when `resources` have it.
    std::optional<QString> url(const ResourceBundle& resources, AlertSoundLength length) const;

    bool operator==(const AlertSoundClip&) const = default;
};

} // namespace vantorel
