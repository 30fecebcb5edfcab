#pragma once

#include "engine/Url.h"
#include "sources/AppConfiguration.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace vantorel {

class UrlOpener;

// The privacy policy and terms of use, each a link that opens in the browser; a page that does
// not open says why under them. A build configured with no web site has nowhere for them to go:
// the links are off, and a sentence under them says why.
class LegalLinks : public QWidget {
    Q_OBJECT
public:
    static inline const QString unavailableSentence
        = QStringLiteral("This copy of Vantorel was built without a website for these pages.");

    // The pages open with `opener`, which outlives the links; `configuration` says where they are.
    LegalLinks(const AppConfiguration::Values& configuration, UrlOpener& opener, QWidget* parent = nullptr);

    QPushButton* privacyPolicy() const { return m_privacy; }
    QPushButton* termsOfUse() const { return m_terms; }
    QLabel* failure() const { return m_failure; }
    // Why the links are off; null while they work.
    QLabel* unavailable() const { return m_unavailable; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void colourLinks();
    static QCoro::Task<> open(QPointer<LegalLinks> self, UrlOpener& opener, Url address);

    QPushButton* m_privacy;
    QPushButton* m_terms;
    QLabel* m_failure;
    QLabel* m_unavailable = nullptr;
};

} // namespace vantorel
