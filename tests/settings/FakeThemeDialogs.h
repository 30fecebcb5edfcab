/*
 * Dialogs that open nothing. Each request raises the shared `opened` count, notes its parent and
 * arguments, and keeps the callback so the test can answer later by calling it. A second request
 * of the same kind overwrites the stored callback, so only the latest one of each kind can be
 * answered. `lastParent` is shared by all three kinds.
 */
#pragma once

#include "settings/ThemeDialogs.h"

#include <QPointer>
#include <QWidget>

namespace vantorel::test {

// Dialogs that stay "open" until the test answers them: the last request of each kind is kept.
class FakeThemeDialogs final : public ThemeDialogs {
public:
    void chooseImportFile(QWidget* parent, std::function<void(const QString&)> chosen) override
    {
        ++opened;
        lastParent = parent;
        importChosen = std::move(chosen);
    }
    void chooseExportFile(QWidget* parent, const QString& name, std::function<void(const QString&)> chosen) override
    {
        ++opened;
        lastParent = parent;
        suggestedName = name;
        exportChosen = std::move(chosen);
    }
    void chooseColor(QWidget* parent, const QString& title, const QColor& initial,
        std::function<void(const QColor&)> chosen) override
    {
        ++opened;
        lastParent = parent;
        colorTitle = title;
        colorInitial = initial;
        colorChosen = std::move(chosen);
    }

    int opened = 0;
    // `QPointer` lets a test check the parent window after it is destroyed: the pointer reads null
    // instead of dangling.
    QPointer<QWidget> lastParent;
    QString suggestedName;
    QString colorTitle;
    QColor colorInitial;
    std::function<void(const QString&)> importChosen;
    std::function<void(const QString&)> exportChosen;
    std::function<void(const QColor&)> colorChosen;
};

} // namespace vantorel::test
