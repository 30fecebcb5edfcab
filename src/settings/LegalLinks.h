#pragma once

#include <QWidget>

class QPushButton;

namespace vantorel {

class UrlOpener;

// The privacy policy and terms of use, each a link that opens in the browser.
class LegalLinks : public QWidget {
    Q_OBJECT
public:
    // The pages open with `opener`, which outlives the links.
    explicit LegalLinks(UrlOpener& opener, QWidget* parent = nullptr);

    QPushButton* privacyPolicy() const { return m_privacy; }
    QPushButton* termsOfUse() const { return m_terms; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void colourLinks();

    QPushButton* m_privacy;
    QPushButton* m_terms;
};

} // namespace vantorel
