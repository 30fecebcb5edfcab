#pragma once

#include <QWidget>

class QLabel;

namespace vantorel {

class CloudAccount;

// The flow's first page: the artwork, the greeting, three promises and the privacy note. The
// meeting promise names the calendar providers the account offers or has connected, and follows
// them while the page shows.
class WelcomePage : public QWidget {
    Q_OBJECT
public:
    explicit WelcomePage(CloudAccount& account, QWidget* parent = nullptr);

    QString meetingPromise() const;

private:
    void updatePromise();

    CloudAccount& m_account;
    QLabel* m_meetingDetail = nullptr;
};

} // namespace vantorel
