/*
 * Builds the welcome page: artwork, a header, three promise rows and a privacy note. Only the
 * meeting promise changes after construction. Its detail label is kept in m_meetingDetail, and
 * updatePromise rewrites that label and its row's spoken name from the cloud account's provider
 * names each time the providers or calendars change. meetingPromise reads the label back.
 */
#include "onboarding/WelcomePage.h"

#include "onboarding/ArtworkImage.h"
#include "onboarding/OnboardingColors.h"
#include "onboarding/OnboardingTexts.h"
#include "onboarding/PageHeader.h"
#include "onboarding/PageParts.h"
#include "sources/CloudAccount.h"
#include "ui/KitLook.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantorel {

namespace {

QLabel* symbolLabel(const QString& symbol, qreal size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Drawn at a ratio of at least 2, taken from `parent`, which must therefore be non-null; a
    // 26-point symbol becomes 52 pixels or more.
    label->setPixmap(Symbol::pixmap(symbol, size, color, std::max<qreal>(parent->devicePixelRatioF(), 2)));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// One promise: a coloured symbol and a title over a detail, read out as one element.
QWidget* feature(const QString& symbol, const QColor& color, const QString& title, const QString& detail,
    QLabel** detailLabel = nullptr)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("feature"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* icon = symbolLabel(symbol, 26, color, row);
    icon->setFixedWidth(36);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, row);
    titleLabel->setObjectName(QStringLiteral("featureTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    KitLook::setFont(titleLabel, KitLook::TextStyle::headline, QFont::DemiBold);
    auto* detailText = new QLabel(detail, row);
    detailText->setObjectName(QStringLiteral("featureDetail"));
    detailText->setTextFormat(Qt::PlainText);
    detailText->setWordWrap(true);
    KitLook::setFont(detailText, KitLook::TextStyle::callout);
    KitLook::makeSecondary(detailText);
    texts->addWidget(titleLabel);
    texts->addWidget(detailText);
    layout->addLayout(texts, 1);
    // The row is read as one element: title and detail joined by a comma.
    row->setAccessibleName(title + QStringLiteral(", ") + detail);
    // Optional out-parameter, so a caller can change the detail text later.
    if (detailLabel) *detailLabel = detailText;
    return row;
}

} // namespace

WelcomePage::WelcomePage(CloudAccount& account, QWidget* parent)
    : QWidget(parent)
    , m_account(account)
{
    setObjectName(QStringLiteral("welcomePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(new ArtworkImage(QStringLiteral("AlertReminder"), 88, this), 0, Qt::AlignHCenter);
    layout->addWidget(new PageHeader(QStringLiteral("Welcome to Vantorel"),
        QStringLiteral("Meetings, reminders and breaks, impossible to overlook.")));

    auto* promises = new QWidget(this);
    promises->setObjectName(QStringLiteral("promises"));
    auto* list = new QVBoxLayout(promises);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(18);
    // The detail starts empty; updatePromise at the end of the constructor fills it in.
    list->addWidget(feature(QStringLiteral("calendar"), OnboardingColors::red, QStringLiteral("Never miss a meeting"),
        QString(), &m_meetingDetail));
    list->addWidget(feature(QStringLiteral("checklist"), OnboardingColors::orange,
        QStringLiteral("Reminders that get noticed"), OnboardingTexts::remindersPromise()));
    list->addWidget(feature(QStringLiteral("cup.and.saucer.fill"), OnboardingColors::teal,
        QStringLiteral("Breaks that actually happen"),
        QStringLiteral("Gentle chimes and timed breaks keep your day in rhythm.")));
    layout->addWidget(PageParts::centred(promises, 440));

    layout->addWidget(PageParts::lockNote(QStringLiteral("Private by default. You choose what to connect.")), 0,
        Qt::AlignHCenter);

    connect(&account, &CloudAccount::cloudProvidersChanged, this, &WelcomePage::updatePromise);
    connect(&account, &CloudAccount::calendarsChanged, this, &WelcomePage::updatePromise);
    // Must come after the meeting row is built, since it writes through m_meetingDetail.
    updatePromise();
}

QString WelcomePage::meetingPromise() const
{
    return m_meetingDetail->text();
}

void WelcomePage::updatePromise()
{
    const QString text = OnboardingTexts::meetingPromise(
        m_account.providerNames(QStringLiteral("Google"), QStringLiteral("Outlook")));
    m_meetingDetail->setText(text);
    // The label's parent is the row feature() built; its spoken name is set again because it was
    // built from the old detail text.
    if (auto* row = m_meetingDetail->parentWidget())
        row->setAccessibleName(QStringLiteral("Never miss a meeting, ") + text);
}

} // namespace vantorel
