#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace vantorel {

class UserDefaults;

class AlertPriorityClassifier;
class NativeActionRow;

// "Alert priority": the switch that lets the on-device model grade alerts, the classifier's live
// status, a legend of the four priorities and what a priority changes. The switch only writes
// its setting; the classifier reads it at its next pass.
class AlertPriorityPreferences : public QWidget {
    Q_OBJECT
public:
    // The classifier must outlive the section.
    AlertPriorityPreferences(
        AlertPriorityClassifier& classifier, UserDefaults& defaults, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return m_toggle; }
    NativeActionRow* legend() const { return m_legend; }

private:
    void refresh();

    AlertPriorityClassifier& m_classifier;
    UserDefaults& m_defaults;
    QCheckBox* m_toggle;
    QLabel* m_status;
    NativeActionRow* m_legend;
};

} // namespace vantorel
