/*
 * Edits the exclusion rules held in AlertRuleStore. The list shows one row per stored rule and is
 * rebuilt whenever the store's value changes; the row toggles, Edit and Delete act on a rule by
 * its id. Editing opens a window-modal sheet holding an ExclusionRuleForm on a copy of the rule.
 * The form's Save hands the copy to save(), which replaces it by id or appends it within
 * maximumRules, then writes the whole AlertRules value back. A refusal is shown in the form and
 * keeps the sheet open; success dismisses it, and any way of closing clears the editing state.
 */
#include "settings/ExclusionRulesEditor.h"

#include "engine/Text.h"
#include "settings/TextLines.h"
#include "sources/AlertRuleStore.h"
#include "ui/KitLook.h"
#include "ui/NativeEditor.h"
#include "ui/NativeSectionStyle.h"
#include "ui/ShortcutHint.h"
#include "ui/Symbol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel {

namespace ExclusionLabels {

QString label(EventExclusionRule::Field field)
{
    switch (field) {
    case EventExclusionRule::Field::title:
        return QObject::tr("Title");
    case EventExclusionRule::Field::notes:
        return QObject::tr("Notes");
    case EventExclusionRule::Field::location:
        return QObject::tr("Location");
    }
    // A value outside the listed cases falls through the switch and gets an empty label.
    return {};
}

QString label(EventExclusionRule::Comparison comparison)
{
    switch (comparison) {
    case EventExclusionRule::Comparison::contains:
        return QObject::tr("Contains");
    case EventExclusionRule::Comparison::equals:
        return QObject::tr("Equals");
    case EventExclusionRule::Comparison::prefix:
        return QObject::tr("Starts with");
    case EventExclusionRule::Comparison::suffix:
        return QObject::tr("Ends with");
    case EventExclusionRule::Comparison::wildcard:
        return QObject::tr("Wildcard pattern");
    }
    return {};
}

} // namespace ExclusionLabels

namespace {


using KitLook::plainLabel;

} // namespace

// The form ------------------------------------------------------------------------------------

ExclusionRuleForm::ExclusionRuleForm(const EventExclusionRule& rule, Save save, QWidget* parent)
    : QWidget(parent)
    , m_rule(rule)
    , m_save(std::move(save))
    , m_editor(new NativeEditor(tr("Exclude matching events"), width, height, this))
    , m_field(new QComboBox)
    , m_comparison(new QComboBox)
    , m_pattern(new QPlainTextEdit)
    , m_caseSensitive(new QCheckBox(ShortcutHint::actionText(tr("Case sensitive"))))
    , m_enabled(new QCheckBox(ShortcutHint::actionText(tr("Rule enabled"))))
    , m_explanation(plainLabel({}, KitLook::TextStyle::callout, nullptr))
    , m_tooLong(plainLabel(tr("Use up to 256 characters."), KitLook::TextStyle::caption, nullptr))
    , m_refused(plainLabel({}, KitLook::TextStyle::caption, nullptr))
    , m_cancel(new QPushButton(ShortcutHint::actionText(tr("Cancel"))))
    , m_saveButton(new QPushButton(ShortcutHint::actionText(tr("Save rule"))))
{
    m_field->setObjectName(QStringLiteral("ruleField"));
    m_comparison->setObjectName(QStringLiteral("ruleMatch"));
    m_pattern->setObjectName(QStringLiteral("rulePattern"));
    m_caseSensitive->setObjectName(QStringLiteral("ruleCaseSensitive"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);

    auto* section = new NativeSection(tr("Match"));
    auto* form = new QFormLayout;
    // Each item carries its enum value as an int, which findData below and the activated handlers
    // convert back.
    for (const auto field : EventExclusionRule::allFields)
        m_field->addItem(ExclusionLabels::label(field), int(field));
    for (const auto comparison : EventExclusionRule::allComparisons)
        m_comparison->addItem(ExclusionLabels::label(comparison), int(comparison));
    form->addRow(tr("Field"), m_field);
    form->addRow(tr("Match"), m_comparison);
    m_pattern->setPlaceholderText(tr("Text or pattern"));
    m_pattern->setAccessibleName(tr("Text or pattern"));
    // Tab moves focus on instead of typing a tab into the pattern.
    m_pattern->setTabChangesFocus(true);
    form->addRow(m_pattern);
    form->addRow(m_caseSensitive);
    form->addRow(m_enabled);
    section->content()->addLayout(form);
    m_editor->content()->addWidget(section);

    KitLook::makeSecondary(m_explanation);
    m_tooLong->setObjectName(QStringLiteral("tooLongMessage"));
    m_refused->setObjectName(QStringLiteral("refusedMessage"));
    KitLook::makeDestructive(m_tooLong);
    KitLook::makeDestructive(m_refused);
    m_editor->content()->addWidget(m_explanation);
    m_editor->content()->addWidget(m_tooLong);
    m_editor->content()->addWidget(m_refused);
    m_editor->content()->addStretch();

    // Escape cancels and Return saves; trySave rechecks validity, so Return never saves an invalid
    // rule.
    m_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    m_saveButton->setDefault(true);
    m_saveButton->setShortcut(QKeySequence(Qt::Key_Return));
    m_editor->addAction(m_cancel);
    m_editor->addAction(m_saveButton);

    // The controls show the copy; only the user's changes edit it.
    m_field->setCurrentIndex(m_field->findData(int(m_rule.field)));
    m_comparison->setCurrentIndex(m_comparison->findData(int(m_rule.comparison)));
    m_pattern->setPlainText(m_rule.pattern);
    m_caseSensitive->setChecked(m_rule.caseSensitive);
    m_enabled->setChecked(m_rule.enabled);

    connect(m_field, &QComboBox::activated, this, [this](int index) {
        m_rule.field = EventExclusionRule::Field(m_field->itemData(index).toInt());
        update();
    });
    connect(m_comparison, &QComboBox::activated, this, [this](int index) {
        m_rule.comparison = EventExclusionRule::Comparison(m_comparison->itemData(index).toInt());
        update();
    });
    // textChanged fires on every keystroke, so the too-long message and the Save button follow the
    // pattern as it is typed.
    connect(m_pattern, &QPlainTextEdit::textChanged, this, [this] {
        m_rule.pattern = m_pattern->toPlainText();
        update();
    });
    connect(m_caseSensitive, &QCheckBox::clicked, this, [this](bool on) { m_rule.caseSensitive = on; });
    connect(m_enabled, &QCheckBox::clicked, this, [this](bool on) { m_rule.enabled = on; });
    connect(m_cancel, &QPushButton::clicked, this, &ExclusionRuleForm::dismissed);
    connect(m_saveButton, &QPushButton::clicked, this, &ExclusionRuleForm::trySave);
    // Sets the explanation, messages and Save button for the starting rule before the form is
    // shown.
    update();
}

QString ExclusionRuleForm::explanation() const
{
    return m_explanation->text();
}

void ExclusionRuleForm::update()
{
    // The explanation depends only on the comparison: the wildcard text for a wildcard rule, the
    // general one for any other.
    m_explanation->setText(m_rule.comparison == EventExclusionRule::Comparison::wildcard
            ? tr("Matches the whole field. Use * for any text and ? for one character. For example, *Lunch* "
                 "matches a title containing Lunch.")
            : tr("Matching events and their snoozes won’t alert."));
    // Counts with Text::characterCount and shows the message only once the count is over
    // maximumPatternLength.
    m_tooLong->setVisible(Text::characterCount(m_rule.pattern) > EventExclusionRule::maximumPatternLength);
    m_saveButton->setEnabled(m_rule.isValid());
    // The refusal line shows only after trySave has put a reason in it.
    m_refused->setVisible(!m_refused->text().isEmpty());
    fitTextLines(m_pattern, 2, 4);
}

void ExclusionRuleForm::trySave()
{
    if (!m_rule.isValid()) return;
    // m_save returns a reason on refusal and nothing on success. A reason is shown and the sheet
    // stays open for another try; success emits dismissed, which closes the sheet.
    if (const auto reason = m_save(m_rule)) {
        m_refused->setText(*reason);
        update();
        return;
    }
    emit dismissed();
}

// The list ------------------------------------------------------------------------------------

ExclusionRulesEditor::ExclusionRulesEditor(AlertRuleStore* rules, QWidget* parent)
    : QWidget(parent)
    , m_rules(rules)
    , m_add(new QPushButton(ShortcutHint::actionText(tr("Add rule")), this))
    , m_rows(new QVBoxLayout)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* title = plainLabel(tr("Field-specific exclusions"), KitLook::TextStyle::headline, this);
    title->setWordWrap(false);
    header->addWidget(title);
    header->addStretch();
    Symbol::attach(m_add, QStringLiteral("plus"));
    header->addWidget(m_add);
    column->addLayout(header);

    auto* caption = plainLabel(tr("An event is excluded when any enabled rule matches. These rules also apply to "
                                  "reminders on this computer."),
        KitLook::TextStyle::caption, this);
    KitLook::makeSecondary(caption);
    column->addWidget(caption);

    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(12);
    column->addLayout(m_rows);
    column->addStretch();

    // Add rule opens the sheet on a default-constructed rule, which save treats as new when no
    // stored rule shares its id.
    connect(m_add, &QPushButton::clicked, this, [this] { edit(EventExclusionRule()); });
    // Rows are only ever rebuilt from the store's value, never patched by hand after a save or
    // deletion.
    connect(m_rules, &AlertRuleStore::valueChanged, this, &ExclusionRulesEditor::rebuild);
    rebuild();
}

ExclusionRulesEditor::~ExclusionRulesEditor()
{
    // The sheet's parent is the window, not this editor, so it is deleted here; m_sheet is null
    // when no sheet is open.
    delete m_sheet;
}

std::optional<QString> ExclusionRulesEditor::save(const EventExclusionRule& rule)
{
    // Works on a copy of the whole AlertRules value and writes it back in one setValue; an absent
    // list starts empty.
    AlertRules value = m_rules->value();
    QList<EventExclusionRule> list = value.exclusionRules.value_or(QList<EventExclusionRule>());
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.id == rule.id; });
    // A matching id replaces the rule in place, so editing still works at the limit; only a new
    // rule is refused once the list holds maximumRules.
    if (found != list.end()) {
        *found = rule;
    } else {
        if (list.size() >= maximumRules)
            return tr("You already have 50 rules. Delete one before adding another.");
        list.append(rule);
    }
    value.exclusionRules = list;
    // A failed write puts the store's error text into the message, so the form shows it and stays
    // open.
    if (const auto saved = m_rules->setValue(value); !saved)
        return tr("The rule couldn\u2019t be saved: %1.").arg(saved.error());
    return std::nullopt;
}

void ExclusionRulesEditor::remove(const QUuid& id)
{
    AlertRules value = m_rules->value();
    // With no list stored there is nothing to remove, and the unchanged value is still written.
    if (value.exclusionRules)
        value.exclusionRules->removeIf([&](const EventExclusionRule& r) { return r.id == id; });
    m_rules->setValue(value);
}

void ExclusionRulesEditor::edit(const EventExclusionRule& rule)
{
    // Closing first matters: the old sheet's finished handler runs during reject and clears
    // m_editing, m_form and m_sheet, so anything set before this call would be lost.
    closeSheet();
    m_editing = rule;
    // Parented to the window, so the sheet is modal over the whole window; this is also why the
    // destructor deletes it.
    m_sheet = new QDialog(window());
    m_sheet->setWindowModality(Qt::WindowModal);
    m_sheet->setWindowTitle(tr("Exclude matching events"));
    auto* layout = new QVBoxLayout(m_sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // The form's save callback goes through save, so the list's limit and any store error decide
    // whether the form closes.
    m_form = new ExclusionRuleForm(rule, [this](const EventExclusionRule& r) { return save(r); }, m_sheet);
    layout->addWidget(m_form);
    NativeEditorSizing::apply(m_sheet, *m_form->editor());
    connect(m_form, &ExclusionRuleForm::dismissed, m_sheet, &QDialog::reject);
    // Escape, the window's close button or the form: every way out ends the editing.
    connect(m_sheet, &QDialog::finished, this, [this] {
        m_editing.reset();
        m_form = nullptr;
        // deleteLater, because finished is emitted from inside the dialog that would otherwise be
        // destroyed mid-signal.
        if (m_sheet) m_sheet->deleteLater();
        m_sheet = nullptr;
    });
    m_sheet->open();
}

void ExclusionRulesEditor::closeSheet()
{
    // reject emits finished, whose handler in edit does the clean-up; with no sheet open this does
    // nothing.
    if (m_sheet) m_sheet->reject();
}

QWidget* ExclusionRulesEditor::row(const QUuid& id) const
{
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget* w = m_rows->itemAt(i)->widget(); w && w->property("ruleId").toUuid() == id) return w;
    return nullptr;
}

int ExclusionRulesEditor::rowCount() const
{
    // Every layout item is a row widget, so after a rebuild this equals the number of stored
    // rules.
    return m_rows->count();
}

void ExclusionRulesEditor::rebuild()
{
    // Old rows may be sending the signal that led here, so they go once it returns.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden now so the old rows disappear at once, even though their deletion waits.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto& rules = m_rules->value().exclusionRules;
    // Add stays enabled when no list is stored or the list holds fewer than maximumRules, matching
    // save's limit for new rules.
    m_add->setEnabled(!rules || rules->size() < maximumRules);
    if (!rules) return;
    for (const EventExclusionRule& rule : *rules) m_rows->addWidget(makeRow(rule));
}

QWidget* ExclusionRulesEditor::makeRow(const EventExclusionRule& rule)
{
    auto* row = new QWidget(this);
    row->setProperty("ruleId", rule.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);

    auto* toggle = new QCheckBox(row);
    toggle->setObjectName(QStringLiteral("enabled"));
    toggle->setChecked(rule.enabled);
    // The checkbox has no text, so the pattern names it for accessibility.
    toggle->setAccessibleName(rule.pattern);
    line->addWidget(toggle, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    // The kind line joins the two labels with a middle dot, e.g. "Title · Contains".
    auto* kind = plainLabel(ExclusionLabels::label(rule.field) + QStringLiteral(" \u00b7 ")
            + ExclusionLabels::label(rule.comparison),
        KitLook::TextStyle::caption, row);
    KitLook::makeSecondary(kind);
    texts->addWidget(kind);
    auto* pattern = plainLabel(rule.pattern, KitLook::TextStyle::body, row);
    pattern->setObjectName(QStringLiteral("pattern"));
    // At most two lines: the first two stay in view, the rest is cut off below.
    pattern->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    pattern->setMaximumHeight(pattern->fontMetrics().lineSpacing() * 2);
    pattern->setMinimumWidth(0);
    // Ignored horizontally, so a long pattern cannot widen the row; the label takes whatever width
    // the layout gives it.
    pattern->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(pattern);
    if (rule.caseSensitive) {
        auto* sensitive = plainLabel(tr("Case sensitive"), KitLook::TextStyle::caption, row);
        KitLook::makeSecondary(sensitive);
        texts->addWidget(sensitive);
    }
    line->addLayout(texts, 1);

    auto* editButton = new QPushButton(ShortcutHint::actionText(tr("Edit")), row);
    editButton->setObjectName(QStringLiteral("edit"));
    editButton->setAccessibleName(tr("Edit exclusion for ") + rule.pattern);
    line->addWidget(editButton, 0, Qt::AlignTop);

    auto* deleteButton = new QToolButton(row);
    deleteButton->setObjectName(QStringLiteral("delete"));
    deleteButton->setText(ShortcutHint::actionText(tr("Delete")));
    deleteButton->setToolTip(tr("Delete"));
    deleteButton->setAccessibleName(tr("Delete exclusion for ") + rule.pattern);
    const QIcon trash = QIcon::fromTheme(QStringLiteral("edit-delete"));
    // Without a themed trash icon the button keeps its Delete text.
    if (!trash.isNull()) {
        deleteButton->setIcon(trash);
        deleteButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    line->addWidget(deleteButton, 0, Qt::AlignTop);

    const QUuid id = rule.id;
    // Re-reads the stored rule by id and saves a copy with only enabled changed, so the write
    // starts from the current stored version; if the rule is gone it does nothing.
    connect(toggle, &QCheckBox::clicked, this, [this, id](bool on) {
        const auto& rules = m_rules->value().exclusionRules;
        if (!rules) return;
        for (const EventExclusionRule& r : *rules)
            if (r.id == id) {
                EventExclusionRule copy = r;
                copy.enabled = on;
                save(copy);
                return;
            }
    });
    // Edit gets the rule as it was when this row was built; rows are rebuilt on each valueChanged,
    // so that is the stored version.
    connect(editButton, &QPushButton::clicked, this, [this, rule] { edit(rule); });
    connect(deleteButton, &QToolButton::clicked, this, [this, id] { remove(id); });
    return row;
}

} // namespace vantorel
