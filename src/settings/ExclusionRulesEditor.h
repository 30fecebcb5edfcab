#pragma once

#include "engine/EventExclusionRule.h"

#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vantorel {

class AlertRuleStore;
class NativeEditor;

namespace ExclusionLabels {
QString label(EventExclusionRule::Field field);
QString label(EventExclusionRule::Comparison comparison);
} // namespace ExclusionLabels

// The sheet that edits a copy of one exclusion rule. "Save rule" hands the copy to `save`, which
// answers with the reason when it refuses it; the sheet then stays open and shows the reason.
class ExclusionRuleForm : public QWidget {
    Q_OBJECT
public:
    using Save = std::function<std::optional<QString>(const EventExclusionRule&)>;

    static constexpr int width = 540;
    static constexpr int height = 500;

    ExclusionRuleForm(const EventExclusionRule& rule, Save save, QWidget* parent = nullptr);

    const EventExclusionRule& rule() const { return m_rule; }
    NativeEditor* editor() const { return m_editor; }
    QCheckBox* enabledSwitch() const { return m_enabled; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_saveButton; }
    QString explanation() const;

signals:
    // The sheet is to close: cancelled, or saved.
    void dismissed();

private:
    void update();
    void trySave();

    EventExclusionRule m_rule;
    Save m_save;
    NativeEditor* m_editor;
    QComboBox* m_field;
    QComboBox* m_comparison;
    QPlainTextEdit* m_pattern;
    QCheckBox* m_caseSensitive;
    QCheckBox* m_enabled;
    QLabel* m_explanation;
    QLabel* m_tooLong;
    QLabel* m_refused;
    QPushButton* m_cancel;
    QPushButton* m_saveButton;
};

// The user's exclusion rules with a switch, Edit and Delete for each, and "Add rule" above them.
// Every change goes straight into the rule store; one rule at a time is edited in a sheet.
class ExclusionRulesEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr qsizetype maximumRules = 50;

    explicit ExclusionRulesEditor(AlertRuleStore* rules, QWidget* parent = nullptr);
    ~ExclusionRulesEditor() override;

    // Replaces the rule with the same id in place, or appends a new one while fewer than the
    // maximum are stored. The reason when the rule was refused.
    std::optional<QString> save(const EventExclusionRule& rule);
    void remove(const QUuid& id);
    // Opens the sheet on a copy of `rule`.
    void edit(const EventExclusionRule& rule);
    void closeSheet();

    const std::optional<EventExclusionRule>& editing() const { return m_editing; }
    ExclusionRuleForm* form() const { return m_form; }
    QDialog* sheet() const { return m_sheet; }
    QPushButton* addButton() const { return m_add; }
    // The row of the rule with this id, or null.
    QWidget* row(const QUuid& id) const;
    int rowCount() const;

private:
    void rebuild();
    QWidget* makeRow(const EventExclusionRule& rule);

    AlertRuleStore* m_rules;
    std::optional<EventExclusionRule> m_editing;
    QPushButton* m_add;
    QVBoxLayout* m_rows;
    QDialog* m_sheet = nullptr;
    ExclusionRuleForm* m_form = nullptr;
};

} // namespace vantorel
