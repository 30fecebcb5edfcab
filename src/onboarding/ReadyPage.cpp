/*
 * Builds the flow's last page: a check badge, a header, a tinted card that says where the tray
 * entry lives, and an inset group of status rows. The constructor lays out the fixed parts once,
 * then connects every calendar, account, model and sound-setting signal that can change a status
 * to rebuild(). rebuild() empties the group and creates every row again from the current state of
 * those objects. Because the login switch is one of the rebuilt widgets, loginSwitch() points to a
 * new checkbox after each rebuild. AccentCard keeps the card's fill in step with palette and
 * parent changes.
 */
#include "onboarding/ReadyPage.h"

#include "app/AppModel.h"
#include "dashboard/SettingsTexts.h"
#include "onboarding/OnboardingColors.h"
#include "onboarding/OnboardingTexts.h"
#include "onboarding/PageHeader.h"
#include "onboarding/SoundPage.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "sources/CalendarService.h"
#include "sources/CloudAccount.h"
#include "ui/InsetGroup.h"
#include "ui/KitLook.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"
#include "ui/Symbol.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// A white check on a green disc.
QPixmap checkBadge(qreal size, qreal ratio)
{
    // The pixmap is sized in device pixels and setDevicePixelRatio below brings it back to `size`
    // logical pixels, e.g. size 56 at ratio 2 gives a 112×112 pixmap shown as 56×56.
    QPixmap badge(QSize(qRound(size * ratio), qRound(size * ratio)));
    badge.fill(Qt::transparent);
    {
        QPainter p(&badge);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The white disc is inset by a fifth of the width on each side, so it stays inside the
        // green symbol's circle.
        const qreal inset = badge.width() * 0.2;
        p.drawEllipse(QRectF(badge.rect()).adjusted(inset, inset, -inset, -inset));
        // Drawn after the disc, so the green symbol covers it and the white shows only where the
        // symbol leaves gaps, which gives the white check.
        p.drawPixmap(0, 0, Symbol::pixmap(QStringLiteral("checkmark.circle.fill"), size * ratio, OnboardingColors::green));
    }
    badge.setDevicePixelRatio(ratio);
    return badge;
}

// Makes the card it watches the accent of the moment, faint, in a rounded rectangle. The card's
// window colour is that tint, so that the texts on it are made for what they are drawn on.
class AccentCard : public QObject {
public:
    // Parented to the card, so the filter is deleted with it; tint() runs at once so the first
    // paint already has the blended colour.
    explicit AccentCard(QWidget* card)
        : QObject(card)
        , m_card(card)
    {
        card->installEventFilter(this);
        tint();
    }

    // Returning false lets the card go on handling every event itself, its own painting included,
    // after the rounded fill is drawn underneath.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A palette change brings a new accent or window colour; a parent change brings a new
        // ground to blend over.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
            tint();
        } else if (event->type() == QEvent::Paint) {
            // Painting on the card is allowed here because the filter runs while the card handles
            // its own paint event.
            QPainter p(m_card);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            // The fill is the Window colour tint() stored, in a rectangle rounded by 18 in both
            // directions.
            shape.addRoundedRect(QRectF(m_card->rect()), 18, 18);
            p.fillPath(shape, m_card->palette().color(QPalette::Window));
        }
        return false;
    }

private:
    void tint()
    {
        // With no parent yet the application palette serves as the ground, so a card not yet
        // placed still gets a colour.
        const QWidget* parent = m_card->parentWidget();
        const QColor ground = (parent ? parent->palette() : QApplication::palette()).color(QPalette::Window).toRgb();
        const QColor accent = m_card->palette().color(QPalette::Highlight).toRgb();
        // Each channel moves 8% from the ground toward the accent: a ground of 1.0 and an accent
        // of 0.0 give 1.0 + (0.0 − 1.0) × 0.08 = 0.92.
        const auto channel = [](float under, float over) { return under + (over - under) * 0.08f; };
        const QColor fill = QColor::fromRgbF(channel(ground.redF(), accent.redF()), channel(ground.greenF(), accent.greenF()),
            channel(ground.blueF(), accent.blueF()));
        // Set only when it differs: setting sends the palette change that calls this again.
        if (m_card->palette().color(QPalette::Window) == fill) return;
        QPalette palette = m_card->palette();
        palette.setColor(QPalette::Window, fill);
        m_card->setPalette(palette);
    }

    QWidget* m_card;
};

// Plain text, so a name is never read as markup; the secondary look sets it back from the row's
// title.
QLabel* secondaryText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    KitLook::makeSecondary(label);
    return label;
}

} // namespace

// m_group exists before the body runs, so the rebuild() at its end can fill it; it gets its parent
// when it is added to the layout.
ReadyPage::ReadyPage(AppModel& model, CalendarService& calendar, CloudAccount& account, UserDefaults& defaults,
    QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_calendar(calendar)
    , m_account(account)
    , m_defaults(defaults)
    , m_group(new InsetGroup)
{
    setObjectName(QStringLiteral("readyPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    auto* badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("readyBadge"));
    // The ratio is never below 2: on a 1× screen the 56-point badge is drawn at 112 pixels and
    // shown at 56.
    badge->setPixmap(checkBadge(56, std::max<qreal>(devicePixelRatioF(), 2)));
    layout->addWidget(badge, 0, Qt::AlignHCenter);
    layout->addWidget(new PageHeader(QStringLiteral("You’re all set"), QStringLiteral("Scheduled alerts are on.")));

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("trayCard"));
    // Drawn, not styled: a style sheet would keep the texts inside in the colours of the scheme
    // they were made in.
    new AccentCard(card);
    auto* cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(14, 14, 14, 14);
    cardLayout->setSpacing(12);
    auto* trayIcon = new QLabel(card);
    trayIcon->setObjectName(QStringLiteral("trayIcon"));
    // Highlight as the foreground role gives the tray symbol the accent colour the card is tinted
    // with.
    trayIcon->setForegroundRole(QPalette::Highlight);
    Symbol::attach(trayIcon, QStringLiteral("menubar.arrow.up.rectangle"), 22, Symbol::Tint::showing);
    trayIcon->setFixedWidth(30);
    trayIcon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    cardLayout->addWidget(trayIcon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Title and detail depend on the desktop the calendar service reports.
    auto* trayTitle = new QLabel(OnboardingTexts::trayTitle(m_calendar.desktop()), card);
    trayTitle->setObjectName(QStringLiteral("trayTitle"));
    trayTitle->setTextFormat(Qt::PlainText);
    KitLook::setFont(trayTitle, KitLook::TextStyle::headline, QFont::DemiBold);
    auto* trayDetail = new QLabel(OnboardingTexts::trayDetail(m_calendar.desktop()), card);
    trayDetail->setObjectName(QStringLiteral("trayDetail"));
    trayDetail->setTextFormat(Qt::PlainText);
    trayDetail->setWordWrap(true);
    KitLook::setFont(trayDetail, KitLook::TextStyle::callout);
    KitLook::makeSecondary(trayDetail);
    texts->addWidget(trayTitle);
    texts->addWidget(trayDetail);
    cardLayout->addLayout(texts, 1);
    // The card is read as one element, title then detail, joined by a comma.
    card->setAccessibleName(trayTitle->text() + QStringLiteral(", ") + trayDetail->text());
    layout->addWidget(card);

    m_group->setObjectName(QStringLiteral("readyStatus"));
    layout->addWidget(m_group);

    // Each status follows its service.
    connect(&calendar, &CalendarService::calendarPermissionChanged, this, &ReadyPage::rebuild);
    connect(&calendar, &CalendarService::remindersPermissionChanged, this, &ReadyPage::rebuild);
    connect(&calendar, &CalendarService::calendarsChanged, this, &ReadyPage::rebuild);
    connect(&account, &CloudAccount::cloudProvidersChanged, this, &ReadyPage::rebuild);
    connect(&account, &CloudAccount::calendarsChanged, this, &ReadyPage::rebuild);
    connect(&account, &CloudAccount::userIDChanged, this, &ReadyPage::rebuild);
    connect(&model, &AppModel::launchAtLoginChanged, this, &ReadyPage::rebuild);
    connect(&model, &AppModel::loginMessageChanged, this, &ReadyPage::rebuild);
    // UserDefaults::changed fires for every key; only the two sound keys affect a row here, so
    // other keys don't rebuild the page.
    connect(&defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::soundEnabled || key == SettingsKeys::alertSound) rebuild();
    });
    // The first build; from here on only the signals above rebuild.
    rebuild();
}

QList<SetupRow*> ReadyPage::rows() const
{
    // Direct children only: the labels and switches inside each row are left out, and dividers are
    // no SetupRows, so they drop out too.
    return m_group->findChildren<SetupRow*>(QString(), Qt::FindDirectChildrenOnly);
}

SetupRow* ReadyPage::statusRow(const QString& title, const QString& symbol, const QColor& color, bool connected)
{
    QLabel* trailing;
    if (connected) {
        trailing = new QLabel;
        trailing->setObjectName(QStringLiteral("connected"));
        // The row badge uses the same minimum ratio of 2 at 22 points, drawn at 44 pixels or more.
        trailing->setPixmap(checkBadge(22, std::max<qreal>(devicePixelRatioF(), 2)));
        trailing->setAccessibleName(QStringLiteral("Connected"));
    } else {
        trailing = secondaryText(QStringLiteral("Not connected"));
        trailing->setObjectName(QStringLiteral("notConnected"));
    }
    auto* row = new SetupRow(symbol, color, title, std::nullopt, true, trailing);
    row->setObjectName(QStringLiteral("statusRow"));
    // Spoken as title then state, so the status is heard along with the row's name.
    row->setAccessibleName(title + QStringLiteral(", ") + (connected ? QStringLiteral("Connected") : QStringLiteral("Not connected")));
    return row;
}

void ReadyPage::rebuild()
{
    // Deletes every direct child of the group, rows and dividers alike, the old login switch
    // included; m_login is pointed at a new one further down.
    qDeleteAll(m_group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    // A calendar counts as connected only with access granted and at least one calendar read;
    // access alone still shows "Not connected".
    m_group->addRow(statusRow(SettingsTexts::accessTitle(m_calendar.desktop(), false, m_calendar.offersApplication(false)), QStringLiteral("calendar"), OnboardingColors::red,
        m_calendar.calendarAccess() && m_calendar.readsAny(false)));
    m_group->addRow(new RowDivider);
    m_group->addRow(statusRow(SettingsTexts::accessTitle(m_calendar.desktop(), true, m_calendar.offersApplication(true)), QStringLiteral("checklist"), OnboardingColors::orange,
        m_calendar.remindersAccess() && m_calendar.readsAny(true)));
    // The cloud row appears only when the account offers cloud calendars; its title joins the
    // provider names with " & ", so two names read "Google & Microsoft".
    if (m_account.offersCloudCalendars()) {
        m_group->addRow(new RowDivider);
        m_group->addRow(statusRow(m_account.providerNames(QStringLiteral("Google"), QStringLiteral("Microsoft")).join(QStringLiteral(" & ")),
            QStringLiteral("cloud.fill"), OnboardingColors::blue, m_account.signedIn()));
    }
    const bool soundOn = m_defaults.value(UserSettings::soundEnabled);
    const QString sound = m_defaults.value(UserSettings::alertSound);
    m_group->addRow(new RowDivider);
    // With sound off the row reads "Off"; otherwise soundName gives the cue's title, or the
    // identifier itself when the catalogue has no such cue.
    auto* soundText = secondaryText(soundOn ? SoundPage::soundName(sound) : QStringLiteral("Off"));
    soundText->setObjectName(QStringLiteral("soundName"));
    auto* soundRow = new SetupRow(soundOn ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash.fill"),
        OnboardingColors::pink, QStringLiteral("Alert sound"), std::nullopt, true, soundText);
    soundRow->setObjectName(QStringLiteral("soundRow"));
    m_group->addRow(soundRow);
    m_group->addRow(new RowDivider);
    m_login = new QCheckBox;
    m_login->setObjectName(QStringLiteral("loginSwitch"));
    m_login->setAccessibleName(QStringLiteral("Open at login"));
    // Set before the toggled connection is made, so showing the current state never calls
    // setLogin.
    m_login->setChecked(m_model.launchAtLogin());
    // The switch shows what the system reports after each attempt, not what was asked for.
    connect(m_login, &QCheckBox::toggled, this, [this](bool wanted) {
        // Queued because rebuild() deletes this checkbox, which must not happen while it is still
        // emitting toggled. The rebuild reads launchAtLogin() again, so a request the system
        // refused flips the switch back.
        QMetaObject::invokeMethod(this, [this, wanted] { m_model.setLogin(wanted); rebuild(); }, Qt::QueuedConnection);
    });
    // The model's login message goes in the row's detail slot, below the title.
    auto* loginRow = new SetupRow(QStringLiteral("power"), OnboardingColors::gray, QStringLiteral("Open at login"),
        m_model.loginMessage(), true, m_login);
    loginRow->setObjectName(QStringLiteral("loginRow"));
    m_group->addRow(loginRow);
}

} // namespace vantorel
