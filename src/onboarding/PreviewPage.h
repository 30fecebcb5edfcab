#pragma once

#include "engine/AlertPriority.h"
#include "platform/Setting.h"

#include <QWidget>

class QComboBox;

namespace vantorel {

class AppModel;
class UserDefaults;

// The flow's preview page: one tile per priority whose button shows a real sample alert at once,
// and the choice of screens and appearance for alerts.
class PreviewPage : public QWidget {
    Q_OBJECT
public:
    PreviewPage(AppModel& model, UserDefaults& defaults, QWidget* parent = nullptr);

    // Shows the sample alert of `priority` on the chosen screens.
    void demo(AlertPriority priority);

    QComboBox* displayPicker() const { return m_display; }
    QComboBox* appearancePicker() const { return m_appearance; }

private:
    QComboBox* picker(const QString& name, const Setting<QLatin1StringView>& setting,
        const QList<QPair<QString, QString>>& choices);

    AppModel& m_model;
    UserDefaults& m_defaults;
    QComboBox* m_display = nullptr;
    QComboBox* m_appearance = nullptr;
};

} // namespace vantorel
