#pragma once

#include "alert/AlertButtonStyle.h"

#include <QPointer>
#include <QPushButton>

namespace vantorel {

class DisplayPrefs;

// A push button wearing AlertButtonStyle: it follows the custom theme of its widget tree
// (AlertThemeEnvironment) and the contrast setting of the desktop's display settings `prefs`,
// which outlive it, and may carry a symbol, a menu or a content widget such as a ProminentLabel.
class AlertButton : public QPushButton {
    Q_OBJECT
public:
    explicit AlertButton(const DisplayPrefs& prefs, const QString& text = {}, QWidget* parent = nullptr);

    bool isProminent() const { return m_style.prominent; }
    void setProminent(bool prominent);
    // The large control size of alert action rows; otherwise regular.
    void setLarge(bool large);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // Lays `content` out inside the button's padding, in place of the text.
    void setContent(QWidget* content);
    // Stands on the backdrop, not on the card: what shows behind it is the user's desktop in any
    // colour, so its fill is opaque, as deep or light as its text needs.
    void setOnBackdrop(bool onBackdrop);

    // The look in force now.
    AlertButtonStyle::Look look() const;
    // Colours in force now.
    QColor textColor() const;
    QColor fillColor() const;
    qreal borderWidth() const;
    qreal contentOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QMargins padding() const;
    qreal radius() const;

    const DisplayPrefs& m_prefs;
    AlertButtonStyle m_style;
    bool m_large = false;
    bool m_onBackdrop = false;
    QString m_symbol;
    QPointer<QWidget> m_content;
};

} // namespace vantorel
