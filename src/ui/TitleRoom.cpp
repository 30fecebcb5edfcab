#include "ui/TitleRoom.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSpacerItem>

namespace vantorel::TitleRoom {

namespace {
// The title bar's own parts beside the text: the icon, the window buttons and their padding.
constexpr int titleBarParts = 150;
} // namespace

void apply(QMessageBox* box)
{
    QString title = box->windowTitle();
    if (const QString name = QGuiApplication::applicationDisplayName(); !name.isEmpty())
        title += QStringLiteral(" \u2014 ") + name;
    // Title bars set their text bold and often a little larger than the dialog's text.
    QFont font = box->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    const int width = QFontMetrics(font).horizontalAdvance(title) + titleBarParts;
    // A message box sizes itself from its layout on every show: a spacer across the grid is the
    // width it keeps.
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
        grid->columnCount());
}

} // namespace vantorel::TitleRoom
