#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace vantorel {

// The About box: the application's icon, name and version, what it does and the copyright line,
// closed with the desktop's standard Close button.
class AboutBox {
public:
    static QString copyright();
    // Made and shown without waiting; it deletes itself when closed. One box at a time: asking
    // again raises the open one.
    static QMessageBox* show(QWidget* parent = nullptr);
};

} // namespace vantorel
