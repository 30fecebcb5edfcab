#pragma once

#include "engine/AlertPriority.h"
#include "engine/AlertTone.h"

#include <QWidget>
#include <optional>

namespace vantorel {

class UserDefaults;

// An alert's illustration in a square of `size` points: the priority's when one is given, else
// the tone's. With "showAlertArtwork" off it shows the symbol instead, at 0.6 of the size, in the
// text colour. Decoration only: it has no accessible name.
class AlertArtwork : public QWidget {
    Q_OBJECT
public:
    AlertArtwork(const UserDefaults& defaults, AlertTone tone, int size,
        std::optional<AlertPriority> priority = std::nullopt, QWidget* parent = nullptr);

    bool showsArtwork() const;
    // The resource name of the illustration (or the symbol name) it draws now.
    QString imageName() const;
    // Where the symbol goes when artwork is off.
    QRect symbolRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const UserDefaults& m_defaults;
    AlertTone m_tone;
    int m_size;
    std::optional<AlertPriority> m_priority;
};

} // namespace vantorel
