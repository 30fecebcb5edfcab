#pragma once

#include <QListWidget>
#include <QStringList>

namespace vantorel {

// The list of places down a window's side: a row per place with its symbol beside the label,
// on the window's own background. The symbols are drawn in the text colour (the selected row's in
// its text colour), again whenever the palette changes between light and dark.
class SidebarList : public QListWidget {
    Q_OBJECT
public:
    explicit SidebarList(QWidget* parent = nullptr);

    QListWidgetItem* addPlace(const QString& label, const QString& symbol);

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawSymbol(int row);

    QStringList m_symbols; // by row
};

} // namespace vantorel
