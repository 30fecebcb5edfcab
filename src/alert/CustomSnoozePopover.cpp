/*
 * Builds a popup with a minutes field, a hint and Cancel and Snooze buttons; edits enable Snooze
 * only for 1 to 1440, and a submit saves the value to the settings before handing it to the
 * callback.
 */
#include "alert/CustomSnoozePopover.h"

#include "alert/AlertTextStyle.h"
#include "platform/UserDefaults.h"
#include "platform/SettingsKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

CustomSnoozePopover::CustomSnoozePopover(
    UserDefaults& defaults, qint64 minutes, std::function<void(qint64)> snooze, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_defaults(defaults)
    , m_onSnooze(std::move(snooze))
    , m_field(new QLineEdit(this))
    , m_snooze(new QPushButton(QStringLiteral("Snooze"), this))
{
    setObjectName(QStringLiteral("customSnoozePopover"));
    // The popup closes on a click outside, and closing deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(280);

    auto* heading = new QLabel(QStringLiteral("Snooze alert"), this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(AlertTextStyles::font(AlertTextStyle::headline));
    m_field->setObjectName(QStringLiteral("customMinutesField"));
    m_field->setPlaceholderText(QStringLiteral("Minutes"));
    // Written in the same locale that `minutes()` reads with, so a value with group separators
    // parses back.
    m_field->setText(QLocale().toString(minutes));
    auto* hint = new QLabel(QStringLiteral("Choose 1 to 1,440 minutes."), this);
    hint->setTextFormat(Qt::PlainText);
    hint->setFont(AlertTextStyles::font(AlertTextStyle::caption));
    hint->setForegroundRole(QPalette::PlaceholderText);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("customSnoozeCancel"));
    m_snooze->setObjectName(QStringLiteral("customSnoozeSubmit"));
    m_snooze->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_snooze);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(m_field);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    const auto validate = [this] {
        const std::optional<qint64> value = this->minutes();
        // Empty or non-numeric text, 0 and 1441 all leave Snooze disabled.
        m_snooze->setEnabled(value && *value >= 1 && *value <= 1440);
    };
    connect(m_field, &QLineEdit::textChanged, this, validate);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        // Enter submits only a value that Snooze itself would accept.
        if (m_snooze->isEnabled()) submit();
    });
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_snooze, &QPushButton::clicked, this, &CustomSnoozePopover::submit);
    // Sets the initial enabled state for the prefilled minutes, since the text was set before
    // textChanged was connected.
    validate();
}

std::optional<qint64> CustomSnoozePopover::minutes() const
{
    bool ok = false;
    // The user's locale now, so that a change of locale applies at once.
    const qint64 value = QLocale().toLongLong(m_field->text().trimmed(), &ok);
    if (ok) return value;
    return std::nullopt;
}

void CustomSnoozePopover::submit()
{
    const std::optional<qint64> value = minutes();
    // The range is checked again so that no path into submit saves a value outside 1 to 1440.
    if (!value || *value < 1 || *value > 1440) return;
    m_defaults.set(UserSettings::customSnoozeMinutes, *value);
    // The callback is copied before close(), which schedules deletion of the popover and its
    // members.
    const auto snooze = m_onSnooze;
    close();
    if (snooze) snooze(*value);
}

} // namespace vantorel
