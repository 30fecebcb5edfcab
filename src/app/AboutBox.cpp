#include "app/AboutBox.h"

#include "app/ApplicationIcon.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace vantorel {

QString AboutBox::copyright()
{
    return QStringLiteral("Copyright \u00A9 2026 the Vantorel developers");
}

QMessageBox* AboutBox::show(QWidget* parent)
{
    static QPointer<QMessageBox> open;
    if (!open) {
        auto* box = new QMessageBox(parent);
        box->setObjectName(QStringLiteral("aboutDialog"));
        box->setWindowTitle(QStringLiteral("About Vantorel"));
        box->setTextFormat(Qt::RichText);
        // Only the program's own fixed words go into the markup.
        box->setText(QStringLiteral("<h3>Vantorel</h3><p>Version %1</p>")
                         .arg(QCoreApplication::applicationVersion().toHtmlEscaped()));
        box->setInformativeText(QStringLiteral("Full-screen alerts before your meetings, reminders and breaks.<br><br>")
            + copyright().toHtmlEscaped());
        box->setIconPixmap(ApplicationIcon::icon().pixmap(64, 64, QIcon::Normal, QIcon::On));
        box->setStandardButtons(QMessageBox::Close);
        // The desktop's own icon on the button where its theme has one; never the dated picture
        // Qt draws without a theme.
        if (!QIcon::hasThemeIcon(QStringLiteral("window-close")))
            box->button(QMessageBox::Close)->setIcon(QIcon());
        box->setAttribute(Qt::WA_DeleteOnClose);
        open = box;
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

} // namespace vantorel
