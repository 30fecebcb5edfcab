#pragma once

#include "platform/Setting.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vantorel {

class UserDefaults;

// A list of the user's own meeting-link entries kept as one text setting, one
// normalised entry per line. The text is edited as a draft and written only by the save button.
class MeetingListPreferences : public QWidget {
    Q_OBJECT
public:
    struct Kind {
        Setting<QLatin1StringView> setting;
        QString heading;
        QString prompt;
        QString help;
        QString invalidMessage;
        QString saveTitle;
        // The normalised entries of a text.
        QStringList (*normalize)(const QString& text);
        // Whether a text may not be saved.
        bool (*invalid)(const QString& text);
    };

    // The stored text; empty when the key is missing or holds something other than text.
    QString saved() const;
    QString draft() const;
    bool isInvalid() const;
    // The normalised draft, one entry per line, as saving would store it.
    QString normalizedDraft() const;

    QPushButton* saveButton() const { return m_save; }
    // The red message, or an empty text while the draft is valid.
    QString message() const;

    // Loads the draft from the setting, as happens each time the editor comes on screen.
    void reload();
    void save();

protected:
    MeetingListPreferences(Kind kind, UserDefaults* defaults, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    void update();
    void savedChanged(const QString& key);

    Kind m_kind;
    UserDefaults* m_defaults;
    QString m_loaded; // the saved text the draft was last loaded from
    QPlainTextEdit* m_text;
    QLabel* m_message;
    QPushButton* m_save;
};

// Host names of the user's own meeting servers.
class MeetingDomainPreferences : public MeetingListPreferences {
    Q_OBJECT
public:
    static constexpr qsizetype maximumDomains = 50;
    // `defaults` must outlive the editor.
    explicit MeetingDomainPreferences(UserDefaults* defaults, QWidget* parent = nullptr);
    static bool invalid(const QString& text);
};

// Address patterns with an exact scheme and host and wildcards in the path and query.
class MeetingPatternPreferences : public MeetingListPreferences {
    Q_OBJECT
public:
    static constexpr qsizetype maximumPatterns = 64;
    explicit MeetingPatternPreferences(UserDefaults* defaults, QWidget* parent = nullptr);
    static bool invalid(const QString& text);
};

} // namespace vantorel
