#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vantorel {

// The desktop's dialog for choosing a file to open or a place to save one. It opens window-modal
// over `parent` without waiting, and calls back only when the user chose a file; one that is
// cancelled, fails, or is closed with its parent calls nothing.
class FileChooser {
public:
    struct Request {
        bool save = false;
        QString title;
        // The name a save dialog proposes.
        QString currentName;
        // One filter, such as "Theme" with "*.json".
        QString filterName;
        QString filterPattern;
        // Added to a name typed without a suffix; none adds nothing.
        QString defaultSuffix;
    };

    virtual ~FileChooser() = default;

    // The desktop's, for the program's start to hand to what it builds.
    static FileChooser& standard();

    virtual void choose(
        QWidget* parent, const Request& request, std::function<void(const QString& path)> chosen)
        = 0;
};

} // namespace vantorel
