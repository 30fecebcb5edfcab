/*
 * Edits a list setting as one entry per line, with `Kind` supplying the setting, the texts, a
 * normalizer and a validity test. Three texts are compared: the draft in the editor, `m_loaded`
 * (the stored value the draft was last loaded from) and the value stored now. `update` shows the
 * error when the draft is invalid. It enables saving only for a valid draft whose normalized form
 * differs from the stored one. Stored changes made elsewhere replace only an untouched draft. The
 * domain and pattern subclasses supply their own texts and validity rules.
 */
#include "settings/MeetingListPreferences.h"

#include "engine/ConferenceLinks.h"
#include "engine/ConferenceURLPattern.h"
#include "engine/Text.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "settings/TextLines.h"
#include "ui/KitLook.h"
#include "ui/ShortcutHint.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// Normalized entries are stored one per line.
QString joined(const QStringList& entries)
{
    return entries.join(u'\n');
}

} // namespace

MeetingListPreferences::MeetingListPreferences(Kind kind, UserDefaults* defaults, QWidget* parent)
    : QWidget(parent)
    , m_kind(std::move(kind))
    , m_defaults(defaults)
    , m_text(new QPlainTextEdit(this))
    , m_message(new QLabel(m_kind.invalidMessage, this))
    , m_save(new QPushButton(ShortcutHint::actionText(m_kind.saveTitle), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignLeading);

    auto* heading = new QLabel(m_kind.heading, this);
    KitLook::setFont(heading, KitLook::TextStyle::headline, QFont::DemiBold);
    column->addWidget(heading);

    m_text->setObjectName(QStringLiteral("listText"));
    m_text->setPlaceholderText(m_kind.prompt);
    // Tab moves focus instead of inserting a tab character, and no wrapping keeps each entry on
    // one visible line.
    m_text->setTabChangesFocus(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setAccessibleName(m_kind.heading);
    column->addWidget(m_text);

    auto* help = new QLabel(m_kind.help, this);
    help->setWordWrap(true);
    help->setTextFormat(Qt::PlainText);
    KitLook::setFont(help, KitLook::TextStyle::caption);
    KitLook::makeSecondary(help);
    column->addWidget(help);

    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    KitLook::setFont(m_message, KitLook::TextStyle::caption);
    KitLook::makeDestructive(m_message);
    column->addWidget(m_message);

    column->addWidget(m_save, 0, Qt::AlignLeading);
    column->addStretch();

    connect(m_text, &QPlainTextEdit::textChanged, this, &MeetingListPreferences::update);
    connect(m_save, &QPushButton::clicked, this, &MeetingListPreferences::save);
    // Every settings change arrives here; `savedChanged` ignores the other keys.
    connect(m_defaults, &UserDefaults::changed, this, &MeetingListPreferences::savedChanged);
    reload();
}

QString MeetingListPreferences::saved() const
{
    return m_defaults->value(m_kind.setting);
}

QString MeetingListPreferences::draft() const
{
    return m_text->toPlainText();
}

bool MeetingListPreferences::isInvalid() const
{
    return m_kind.invalid(draft());
}

QString MeetingListPreferences::normalizedDraft() const
{
    return joined(m_kind.normalize(draft()));
}

QString MeetingListPreferences::message() const
{
    // Empty while hidden, even though the label keeps its text.
    return m_message->isHidden() ? QString() : m_message->text();
}

void MeetingListPreferences::reload()
{
    m_loaded = saved();
    // The editor is only replaced when its text differs, so an equal draft keeps its cursor.
    if (draft() != m_loaded) m_text->setPlainText(m_loaded);
    update();
}

void MeetingListPreferences::save()
{
    // A save while disabled (invalid or unchanged) does nothing, whoever calls it.
    if (!m_save->isEnabled()) return;
    const QString text = normalizedDraft();
    m_loaded = text;
    m_defaults->set(m_kind.setting, text);
    // The editor then shows the normalized text, so the draft equals `m_loaded` and counts as
    // untouched.
    m_text->setPlainText(text);
    update();
}

void MeetingListPreferences::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show made by the program reloads from the store; a show raised by the window system
    // keeps the draft as it is.
    if (!event->spontaneous()) reload();
}

void MeetingListPreferences::update()
{
    const bool invalid = isInvalid();
    m_message->setVisible(invalid);
    // A draft that differs from the stored value only in ways normalization removes leaves saving
    // disabled.
    m_save->setEnabled(!invalid && normalizedDraft() != saved());
    // The editor's size is fitted to its text within the bounds 2 and 5.
    fitTextLines(m_text, 2, 5);
}

void MeetingListPreferences::savedChanged(const QString& key)
{
    if (key != m_kind.setting.key) return;
    const QString now = saved();
    // Unsaved edits stay; an untouched draft follows the new list, the cursor where it was.
    if (draft() == m_loaded && now != m_loaded) {
        const int position = m_text->textCursor().position();
        m_text->setPlainText(now);
        QTextCursor cursor = m_text->textCursor();
        // The old cursor position is clamped to the new text: position 30 in a new list of 12
        // characters becomes 12.
        cursor.setPosition(std::min(position, int(now.size())));
        m_text->setTextCursor(cursor);
    }
    // `m_loaded` always follows the store, even when unsaved edits are kept, so later checks
    // compare against the current stored list.
    m_loaded = now;
    update();
}

MeetingDomainPreferences::MeetingDomainPreferences(UserDefaults* defaults, QWidget* parent)
    : MeetingListPreferences(
          { UserSettings::customMeetingDomains, tr("Custom video-call domains"),
              tr("meet.example.com, one domain per line"),
              tr("Recognize links on your private meeting server in event URLs, locations and notes. Enter "
                 "hostnames only, without https:// or paths. Subdomains are included."),
              tr("Enter up to 50 valid domain names, one per line."), tr("Save meeting domains"),
              &ConferenceLinks::customDomains, &MeetingDomainPreferences::invalid },
          defaults, parent)
{
}

// A domain list is invalid when any non-blank line fails `normalizedDomain`, or when the parsed
// domains number more than `maximumDomains`; blank lines never count.
bool MeetingDomainPreferences::invalid(const QString& text)
{
    for (const QString& line : Text::splitLines(text))
        if (!Text::trimmed(line).isEmpty() && !ConferenceLinks::normalizedDomain(line)) return true;
    return ConferenceLinks::customDomains(text).size() > maximumDomains;
}

MeetingPatternPreferences::MeetingPatternPreferences(UserDefaults* defaults, QWidget* parent)
    : MeetingListPreferences(
          { UserSettings::customMeetingPatterns, tr("Custom meeting URL patterns"),
              tr("https://*.example.com/meeting/*, one pattern per line"),
              tr("Use an exact http:// or https:// prefix and host. A host written as *.example.org matches "
                 "subdomains. In the path and query, * matches any text and ? matches one character. Links open "
                 "only when you choose Join."),
              tr("Enter up to 64 valid URL patterns without credentials or ports."), tr("Save meeting patterns"),
              &ConferenceLinks::customPatterns, &MeetingPatternPreferences::invalid },
          defaults, parent)
{
}

bool MeetingPatternPreferences::invalid(const QString& text)
{
    qsizetype count = 0;
    for (const QString& piece : Text::splitLines(text)) {
        const QString line = Text::trimmed(piece);
        if (line.isEmpty()) continue;
        // Only non-blank lines are counted. The check stops at the first line past
        // `maximumPatterns` or the first line that `ConferenceURLPattern::parse` rejects.
        if (++count > maximumPatterns || !ConferenceURLPattern::parse(line)) return true;
    }
    return false;
}

} // namespace vantorel
