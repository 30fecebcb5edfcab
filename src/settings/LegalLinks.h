#pragma once

#include "engine/Url.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace vantorel {

class UrlOpener;

// The privacy policy and terms of use, each a link that opens in the browser; a page that does
// not open says why under them.
class LegalLinks : public QWidget {
    Q_OBJECT
public:
    // The pages open with `opener`, which outlives the links.
    explicit LegalLinks(UrlOpener& opener, QWidget* parent = nullptr);

    QPushButton* privacyPolicy() const { return m_privacy; }
    QPushButton* termsOfUse() const { return m_terms; }
    QLabel* failure() const { return m_failure; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void colourLinks();
    static QCoro::Task<> open(QPointer<LegalLinks> self, UrlOpener& opener, Url address);

    QPushButton* m_privacy;
    QPushButton* m_terms;
    QLabel* m_failure;
};

} // namespace vantorel
