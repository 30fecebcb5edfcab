/*
 * A window-modal sheet in which the user types a calendar feed's address. The guide, the field,
 * the https note and the error label are stacked at the top of a `NativeEditor`. Cancel rejects
 * the dialog, and the primary button only emits `subscribeRequested`. The owner then reads
 * `address()` and reports back through `setOpening` and `setFailure`. Every field edit,
 * `setOpening` change and `setFailure` call runs `update`. `update` works out the button text,
 * whether it is enabled, and which notes show, from the field text, `m_opening` and `m_failure`.
 */
#include "dashboard/SubscriptionSheet.h"

#include "dashboard/DashboardTexts.h"
#include "sources/CalendarService.h"
#include "ui/KitLook.h"
#include "ui/NativeEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// The labels are plain text so that desktop names and failure messages are never read as markup.
// They wrap so long sentences fit the sheet's width.
QLabel* sentence(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

SubscriptionSheet::SubscriptionSheet(const QString& address, const DesktopNames& desktop, QWidget* parent)
    : QDialog(parent, Qt::Sheet)
    , m_desktop(desktop)
    , m_editor(new NativeEditor(QStringLiteral("Subscribe to a calendar"), idealWidth, idealHeight))
    , m_field(new QLineEdit(address))
{
    setObjectName(QStringLiteral("subscriptionSheet"));
    setWindowTitle(QStringLiteral("Subscribe to a calendar"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);

    auto* guide = sentence(DashboardTexts::subscriptionGuide(m_desktop), m_editor);
    guide->setObjectName(QStringLiteral("subscriptionGuide"));
    KitLook::makeSecondary(guide);
    // The form reads from the top; the editor's own stretch stays below it.
    int at = 0;
    m_editor->content()->insertWidget(at++, guide);

    m_field->setObjectName(QStringLiteral("calendarAddress"));
    m_field->setAccessibleName(QStringLiteral("Calendar address"));
    m_field->setPlaceholderText(QStringLiteral("https://calendar.example.com/team.ics"));
    m_field->setClearButtonEnabled(false);
    m_editor->content()->insertWidget(at++, m_field);

    m_secure = sentence(DashboardTexts::secureAddressNote(m_desktop), m_editor);
    m_secure->setObjectName(QStringLiteral("secureAddressNote"));
    KitLook::setFont(m_secure, KitLook::TextStyle::callout);
    KitLook::makeSecondary(m_secure);
    m_editor->content()->insertWidget(at++, m_secure);

    m_error = sentence(QString(), m_editor);
    m_error->setObjectName(QStringLiteral("subscriptionError"));
    KitLook::setFont(m_error, KitLook::TextStyle::callout);
    KitLook::makeDestructive(m_error);
    m_editor->content()->insertWidget(at++, m_error);

    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelSubscription"));
    // Return belongs to the primary button alone, even while Cancel has the focus.
    m_cancel->setAutoDefault(false);
    m_primary = new QPushButton;
    m_primary->setObjectName(QStringLiteral("beginSubscription"));
    // Neither button is auto-default, and the primary one is the default, so moving the focus
    // never moves Return away from it.
    m_primary->setAutoDefault(false);
    m_primary->setDefault(true);
    m_editor->addAction(m_cancel);
    m_editor->addAction(m_primary);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_primary, &QPushButton::clicked, this, &SubscriptionSheet::subscribeRequested);

    // The sheet updates itself before announcing the edit, so listeners see the current button
    // state.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        update();
        emit addressEdited(text);
    });
    // Sizing is applied after all content is in place, so it accounts for every widget.
    NativeEditorSizing::apply(this, *m_editor);
    update();
    m_field->setFocus();
}

QString SubscriptionSheet::address() const
{
    return m_field->text();
}

void SubscriptionSheet::setOpening(bool opening)
{
    // Setting the same value again does nothing.
    if (m_opening == opening) return;
    m_opening = opening;
    update();
}

void SubscriptionSheet::setFailure(const std::optional<QString>& failure)
{
    m_failure = failure;
    update();
}

void SubscriptionSheet::update()
{
    // An address the service does not accept gives no URL, which means an empty scheme and a
    // disabled primary button.
    const auto url = CalendarService::subscriptionURL(m_field->text());
    const QString scheme = url ? url->scheme().value_or(QString()) : QString();
    // A webcal address opens the calendar application itself; any other is copied first.
    const QString label = scheme == u"webcal" ? DashboardTexts::openInCalendar(m_desktop)
                                              : DashboardTexts::copyAndOpenCalendar(m_desktop);
    // "&" is shown as written, not taken as a keyboard mnemonic.
    m_primary->setText(QString(label).replace(u'&', QStringLiteral("&&")));
    m_primary->setAccessibleName(label);
    m_primary->setEnabled(!m_opening && url.has_value());
    // The note about secure addresses shows only for an https address.
    m_secure->setVisible(scheme == u"https");
    m_error->setText(m_failure.value_or(QString()));
    // Any failure that was set shows the label, even an empty string. `std::nullopt` hides it.
    m_error->setVisible(m_failure.has_value());
}

} // namespace vantorel
