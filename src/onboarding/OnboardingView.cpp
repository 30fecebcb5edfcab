/*
 * Runs the first-run flow's window, where the OnboardingStore's step decides which page is built.
 * Each stepChanged signal stops the sound preview and rebuilds the page through showStep. During a
 * change, a grabbed picture of the old page fades and slides out while the scroll area fades and
 * slides in; finishTransition cuts a running slide short. Buttons and shortcuts only ask the store
 * to move, and the view follows its signal, with updateFooter matching the dots, labels and back
 * button to the page.
 */
#include "onboarding/OnboardingView.h"

#include "alert/AlertButton.h"
#include "alert/ProminentLabel.h"
#include "app/AppModel.h"
#include "app/OnboardingStore.h"
#include "onboarding/ConnectionsPage.h"
#include "onboarding/PageDots.h"
#include "onboarding/PreviewPage.h"
#include "onboarding/ReadyPage.h"
#include "onboarding/SoundPage.h"
#include "onboarding/WelcomePage.h"
#include "platform/DisplayPrefs.h"
#include "platform/ResourceBundle.h"
#include "ui/EdgeFade.h"
#include "ui/KitLook.h"
#include "ui/ShortcutHint.h"
#include "ui/Symbol.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <functional>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the bundle is registered from this
// file-scope helper.
static void registerOnboardingResources()
{
    Q_INIT_RESOURCE(onboarding);
}

namespace vantorel {

namespace {

// A round button drawn from the palette of the moment: the button colour inside a hairline, its
// icon in the middle.
class RoundButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Draws a circle with a one-pixel Mid outline, inset half a pixel so the antialiased stroke
    // stays inside the widget. The fill turns Midlight while pressed, and the icon is centred at
    // iconSize and shown disabled when the button is.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.setBrush(palette().color(isDown() ? QPalette::Midlight : QPalette::Button));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        QRect place(QPoint(), iconSize());
        place.moveCenter(rect().center());
        icon().paint(&p, place, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
};

// Steps index the pages one to one; if the enum and lastStep drift apart, the build fails instead
// of steps clamping onto the wrong pages.
static_assert(OnboardingPages::count == OnboardingStore::lastStep + 1, "one page for each step");

// The page area: lays its children out by hand, so that pages can move across it.
class PageArea : public QWidget {
public:
    // The page area has no layout, so every resize calls back into the view to place the scroll
    // area by hand.
    PageArea(std::function<void()> resized, QWidget* parent)
        : QWidget(parent)
        , m_resized(std::move(resized))
    {
        setObjectName(QStringLiteral("pageArea"));
    }

protected:
    void resizeEvent(QResizeEvent*) override { m_resized(); }

private:
    std::function<void()> m_resized;
};

// Adds one property animation to `group` with the shared length and an ease-out curve; the group
// parents it, so they are deleted together.
QPropertyAnimation* animate(QObject* target, const QByteArray& property, const QVariant& from, const QVariant& to,
    QParallelAnimationGroup* group)
{
    auto* animation = new QPropertyAnimation(target, property, group);
    animation->setDuration(OnboardingView::transitionMilliseconds);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(from);
    animation->setEndValue(to);
    group->addAnimation(animation);
    return animation;
}

} // namespace

OnboardingView::OnboardingView(AppModel& model, OnboardingStore& onboarding, CalendarService& calendar,
    CloudAccount& account, DashboardState& state, UserDefaults& defaults, const Clock& clock, UrlOpener& opener,
    const DisplayPrefs& prefs, SoundDevice& sound, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_onboarding(onboarding)
    , m_calendar(calendar)
    , m_account(account)
    , m_state(state)
    , m_defaults(defaults)
    , m_opener(opener)
    , m_prefs(prefs)
    , m_preview(defaults, clock, sound, ResourceBundle::main())
    , m_pageArea(new PageArea([this] { layOutPageArea(); }, this))
    , m_scroll(new QScrollArea(m_pageArea))
    , m_column(new QWidget)
    , m_dots(new PageDots(OnboardingPages::count))
    , m_primary(new AlertButton(prefs))
    , m_primaryLabel(new ProminentLabel(QString()))
    , m_secondary(new QPushButton(QStringLiteral("Set Up Later")))
    , m_placeholder(new QWidget)
    , m_back(new RoundButton(this))
{
    static const bool loaded = (registerOnboardingResources(), true);
    (void)loaded;
    setObjectName(QStringLiteral("onboardingView"));
    setWindowTitle(QStringLiteral("Welcome to Vantorel"));
    setMinimumSize(minimumContentSize);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pageArea, 1);
    setUpPageColumn();
    layout->addWidget(makeFooter());
    const QKeySequence backKeys(Qt::CTRL | Qt::Key_BracketLeft);
    setUpBackButton(backKeys);
    connectControls(backKeys);
    connect(&m_onboarding, &OnboardingStore::stepChanged, this, &OnboardingView::stepChanged);

    showStep(false);
}

void OnboardingView::setUpPageColumn()
{
    // A short page sits in the middle of the area; a long one scrolls, its edges fading out.
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setBackgroundRole(QPalette::Window);
    m_scroll->viewport()->setBackgroundRole(QPalette::Window);
    m_column->setObjectName(QStringLiteral("pageColumn"));
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(32, 40, 32, 20);
    column->setSpacing(0);
    // The outer stretches centre a short page vertically. The row's two stretches surround index
    // 1, where showStep inserts each page, and centre it horizontally.
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    m_scroll->setWidget(m_column);
    EdgeFade::apply(m_pageArea);
}

QWidget* OnboardingView::makeFooter()
{
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("footer"));
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(32, 8, 32, 14);
    footerLayout->setSpacing(10);
    footerLayout->addWidget(m_dots, 0, Qt::AlignHCenter);
    footerLayout->addWidget(makeSaveError(footer));
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    m_primary->setProminent(true);
    m_primary->setLarge(true);
    m_primary->setContent(m_primaryLabel);
    // The window is never narrower than the flow, so the button always has its full width.
    m_primary->setFixedWidth(340);
    m_primary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    footerLayout->addWidget(m_primary, 0, Qt::AlignHCenter);
    m_secondary->setObjectName(QStringLiteral("secondaryButton"));
    m_secondary->setFlat(true);
    m_secondary->setFixedHeight(28);
    m_secondary->setCursor(Qt::PointingHandCursor);
    m_secondary->setToolTip(QStringLiteral("Open the app now. Resume setup anytime from Settings → General."));
    KitLook::setFont(m_secondary, KitLook::TextStyle::body, QFont::Medium);
    KitLook::makeAccent(m_secondary);
    footerLayout->addWidget(m_secondary, 0, Qt::AlignHCenter);
    m_placeholder->setObjectName(QStringLiteral("secondaryPlaceholder"));
    m_placeholder->setFixedHeight(28);
    footerLayout->addWidget(m_placeholder);
    return footer;
}

QLabel* OnboardingView::makeSaveError(QWidget* footer)
{
    // Progress that could not be saved: the page stays, and this says why.
    auto* saveError = new QLabel(footer);
    saveError->setObjectName(QStringLiteral("saveError"));
    saveError->setTextFormat(Qt::PlainText);
    saveError->setWordWrap(true);
    saveError->setAlignment(Qt::AlignHCenter);
    KitLook::makeDestructive(saveError);
    saveError->hide();
    // Each change of the store's save error rewrites the label, and an empty message hides it
    // again. The label is the connection's context, so the connection ends with it.
    connect(&m_onboarding, &OnboardingStore::saveErrorChanged, saveError, [this, saveError] {
        saveError->setText(m_onboarding.saveError());
        saveError->setVisible(!m_onboarding.saveError().isEmpty());
    });
    return saveError;
}

void OnboardingView::setUpBackButton(const QKeySequence& backKeys)
{
    m_back->setObjectName(QStringLiteral("backButton"));
    // A round button: the chevron alone, in the text colour.
    m_back->setFixedSize(30, 30);
    m_back->setIconSize(QSize(13, 13));
    Symbol::attach(m_back, QStringLiteral("chevron.left"));
    m_back->setAccessibleName(QStringLiteral("Back"));
    m_back->setToolTip(ShortcutHint::hint(QStringLiteral("Back"), backKeys));
    // Placed by hand over the page area rather than in a layout, which is why updateFooter and
    // resizeEvent raise it.
    m_back->move(16, 12);
}

void OnboardingView::connectControls(const QKeySequence& backKeys)
{
    // On the ready page the primary button finishes the flow. On every other page it asks the
    // store for the next step, and the page itself changes only through stepChanged.
    connect(m_primary, &QPushButton::clicked, this, [this] {
        if (currentPage() == OnboardingPage::ready)
            m_onboarding.finish();
        else
            m_onboarding.next();
    });
    connect(m_secondary, &QPushButton::clicked, &m_onboarding, &OnboardingStore::finish);
    connect(m_back, &QPushButton::clicked, &m_onboarding, &OnboardingStore::back);
    // The back key belongs to the back button: on the first page there is neither.
    // Window-wide while the flow shows, wherever the focus is; a hidden flow has no shortcuts.
    auto* back = new QShortcut(backKeys, this);
    back->setContext(Qt::WindowShortcut);
    connect(back, &QShortcut::activated, this, [this] {
        // isHidden reports whether updateFooter hid the button, which happens on the welcome page,
        // so there the key does nothing.
        if (!m_back->isHidden()) m_back->click();
    });
    for (const int key : { Qt::Key_Return, Qt::Key_Enter }) {
        auto* primary = new QShortcut(QKeySequence(key), this);
        primary->setContext(Qt::WindowShortcut);
        connect(primary, &QShortcut::activated, m_primary, &QPushButton::click);
    }
}

OnboardingView::~OnboardingView()
{
    m_preview.stop();
}

void OnboardingView::stepChanged()
{
    m_preview.stop();
    showStep(true);
}

OnboardingPage OnboardingView::currentPage() const
{
    // The store's step is clamped onto the page range, so an out-of-range saved step shows the
    // first or last page.
    return OnboardingPages::at(m_onboarding.step());
}

QWidget* OnboardingView::buildPage(OnboardingPage page)
{
    // Welcome is built after the switch, so every enum value yields a page; each call makes a new
    // widget that showStep takes over.
    switch (page) {
    case OnboardingPage::welcome: break;
    case OnboardingPage::connections: return new ConnectionsPage(m_model, m_calendar, m_account, m_state, m_defaults, m_opener);
    case OnboardingPage::sound: return new SoundPage(m_defaults, m_preview);
    case OnboardingPage::preview: return new PreviewPage(m_model, m_defaults);
    case OnboardingPage::ready: return new ReadyPage(m_model, m_calendar, m_account, m_defaults);
    }
    return new WelcomePage(m_account);
}

void OnboardingView::showStep(bool animate)
{
    // Any slide still running is finished first, so at most one snapshot and one animation group
    // exist at a time.
    finishTransition();
    // Slides only when asked, with a page already shown, in a visible window whose page area has
    // width. The first page and hidden flows are simply swapped.
    const bool slide = animate && m_page && isVisible() && m_pageArea->width() > 0;
    if (slide) {
        m_snapshot = new QLabel(m_pageArea);
        m_snapshot->setObjectName(QStringLiteral("outgoingPage"));
        m_snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The old page is grabbed as a pixmap before it is deleted and laid over the scroll area
        // at the same place; clicks pass through it.
        m_snapshot->setPixmap(m_scroll->grab());
        m_snapshot->setGeometry(m_scroll->geometry());
        m_snapshot->show();
    }
    // Each visit builds a fresh page, so the old one is deleted rather than hidden.
    delete m_page;
    m_page = buildPage(currentPage());
    m_page->setMaximumWidth(pageMaximumWidth);
    m_page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Item 1 of the column is the row made in setUpPageColumn. Index 1 of that row puts the page
    // between the stretches, and factor 1000 lets it take the width up to pageMaximumWidth.
    auto* row = static_cast<QHBoxLayout*>(m_column->layout()->itemAt(1)->layout());
    row->insertWidget(1, m_page, 1000);
    m_scroll->verticalScrollBar()->setValue(0);
    updateFooter();

    if (!slide) return;
    const int width = m_pageArea->width();
    auto* group = new QParallelAnimationGroup(this);
    m_transition = group;
    // Each opacity effect is parented to its widget. finishTransition removes the scroll area's
    // effect, and the snapshot's effect goes with the snapshot.
    auto* incoming = new QGraphicsOpacityEffect(m_scroll);
    m_scroll->setGraphicsEffect(incoming);
    auto* outgoing = new QGraphicsOpacityEffect(m_snapshot);
    m_snapshot->setGraphicsEffect(outgoing);
    vantorel::animate(incoming, "opacity", 0.0, 1.0, group);
    vantorel::animate(outgoing, "opacity", 1.0, 0.0, group);
    if (!m_prefs.reduceMotion()) {
        // Forward: the new page comes from the trailing edge and the old one leaves towards the
        // leading edge; back: the other way round.
        const int towards = m_onboarding.movedForward() ? -width : width;
        // Example: moving forward across a 760-pixel area gives towards = -760, so the scroll area
        // runs from x 760 to 0 and the snapshot from 0 to -760. With reduced motion only the fades
        // run.
        vantorel::animate(m_scroll, "pos", QPoint(-towards, 0), QPoint(0, 0), group);
        vantorel::animate(m_snapshot.data(), "pos", QPoint(0, 0), QPoint(towards, 0), group);
        m_scroll->move(-towards, 0);
    }
    // When the group finishes, finishTransition clears the snapshot and the effect.
    // DeleteWhenStopped then frees the group, and the QPointer in m_transition drops to null.
    connect(group, &QAbstractAnimation::finished, this, &OnboardingView::finishTransition);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

bool OnboardingView::transitionRunning() const
{
    return m_transition && m_transition->state() == QAbstractAnimation::Running;
}

void OnboardingView::finishTransition()
{
    // Disconnected before stopping, so stopping cannot call back into finishTransition. Clearing
    // the pointer first makes transitionRunning false, and stopping lets DeleteWhenStopped free
    // the group.
    if (m_transition) {
        QParallelAnimationGroup* group = m_transition;
        m_transition = nullptr;
        group->disconnect(this);
        group->stop();
    }
    delete m_snapshot.data();
    if (m_scroll->graphicsEffect()) m_scroll->setGraphicsEffect(nullptr);
    // Puts the scroll area back over the whole page area, a step layOutPageArea skipped while the
    // slide ran.
    layOutPageArea();
}

void OnboardingView::layOutPageArea()
{
    // While a slide runs, the animation owns the scroll area's position; a resize then waits for
    // finishTransition to lay it out.
    if (transitionRunning()) return;
    m_scroll->setGeometry(m_pageArea->rect());
}

void OnboardingView::updateFooter()
{
    const OnboardingPage page = currentPage();
    m_dots->setCurrent(int(page));
    const bool last = page == OnboardingPage::ready;
    const QString title = last ? QStringLiteral("Get Started") : QStringLiteral("Continue");
    m_primaryLabel->setText(title);
    m_primary->setAccessibleName(title);
    // The placeholder keeps the footer's height where "Set Up Later" is missing.
    m_secondary->setVisible(!last);
    m_placeholder->setVisible(last);
    // No back button on the welcome page; raising keeps the hand-placed button above its siblings.
    m_back->setVisible(page != OnboardingPage::welcome);
    m_back->raise();
}

void OnboardingView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_preview.stop();
}

void OnboardingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_back->raise();
}

} // namespace vantorel
