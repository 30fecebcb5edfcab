#pragma once

#include "ui/KitLook.h"

#include <QLabel>

namespace vantorel {

// A heading: plain text in a bold text style, announced to assistive technology as a header.
class Heading : public QLabel {
    Q_OBJECT
public:
    // Sections of a page use title 3; editors and page headers title 2.
    explicit Heading(const QString& text, KitLook::TextStyle style = KitLook::TextStyle::title3,
        QWidget* parent = nullptr);
};

} // namespace vantorel
