/*
 * Builds the settings window's content: a fixed-width sidebar listing the panes from panes(), a
 * divider, and a detail column with a title label over a scroll area. Choosing a row, or calling
 * setSelection, records the tag and moves the sidebar to the matching row with its signals
 * blocked. It then has build() make a new form for the tag, which replaces the previous frame in
 * the scroll area and destroys it along with its pane. The view keeps references to the model, the
 * defaults and the services, and hands them to whichever pane build() creates.
 */
#include "settings/PreferencesView.h"

#include "alert/AlertSoundPreferences.h"
#include "app/AppModel.h"
#include "platform/CrashReporter.h"
#include "platform/ResourceBundle.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "settings/AlertControlsPreferences.h"
#include "settings/AlertPriorityPreferences.h"
#include "settings/AppearancePane.h"
#include "settings/CalendarAlertPreferences.h"
#include "settings/CalendarPermissionPreferences.h"
#include "settings/ChimeSettings.h"
#include "settings/GeneralPane.h"
#include "settings/PrivacyPane.h"
#include "settings/SettingsForm.h"
#include "sources/AppConfiguration.h"
#include "sources/CalendarService.h"
#include "ui/KitLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantorel {

const QList<PreferencesView::Pane>& PreferencesView::panes()
{
    // Built once on the first call; the order here is the sidebar's row order, and setSelection
    // finds a tag's row by its index in this list.
    static const QList<Pane> all {
        { QStringLiteral("General"), QStringLiteral("gearshape"), QStringLiteral("general") },
        { QStringLiteral("Calendars"), QStringLiteral("calendar"), QStringLiteral("calendars") },
        { QStringLiteral("Alerts"), QStringLiteral("bell"), QStringLiteral("alerts") },
        { QStringLiteral("Sounds"), QStringLiteral("speaker.wave.2"), QStringLiteral("sounds") },
        { QStringLiteral("Appearance"), QStringLiteral("paintpalette"), QStringLiteral("appearance") },
        { QStringLiteral("Chimes"), QStringLiteral("timer"), QStringLiteral("chimes") },
        { QStringLiteral("Privacy"), QStringLiteral("hand.raised"), QStringLiteral("privacy") },
    };
    return all;
}

PreferencesView::PreferencesView(
    AppModel& model, UserDefaults& defaults, const QString& selection, Services services, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_defaults(defaults)
    , m_services(services)
    , m_sidebar(new SidebarList(this))
    , m_title(new QLabel(this))
    , m_detail(new QScrollArea(this))
{
    setObjectName(QStringLiteral("preferencesView"));
    setMinimumSize(minimumContentSize);

    auto* split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("settingsSidebar"));
    // The sidebar keeps 190 pixels at any window width; only the detail column, added with stretch
    // 1, grows.
    sidebar->setFixedWidth(190);
    auto* sideLayout = new QVBoxLayout(sidebar);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    auto* sidebarTitle = new QLabel(QStringLiteral("Settings"), sidebar);
    sidebarTitle->setObjectName(QStringLiteral("sidebarTitle"));
    sidebarTitle->setContentsMargins(16, 14, 16, 6);
    KitLook::setFont(sidebarTitle, KitLook::TextStyle::headline, QFont::Bold);
    sideLayout->addWidget(sidebarTitle);
    m_sidebar->setObjectName(QStringLiteral("paneList"));
    for (const Pane& pane : panes())
        m_sidebar->addPlace(pane.label, pane.symbol)->setData(Qt::UserRole, pane.tag);
    sideLayout->addWidget(m_sidebar, 1);
    split->addWidget(sidebar);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    split->addWidget(line);

    auto* detail = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    m_title->setObjectName(QStringLiteral("detailTitle"));
    // Plain text, so a tag that looks like markup is shown as typed.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setContentsMargins(24, 14, 24, 10);
    KitLook::setFont(m_title, KitLook::TextStyle::title3, QFont::Bold);
    detailLayout->addWidget(m_title);
    m_detail->setObjectName(QStringLiteral("detailScroll"));
    m_detail->setFrameShape(QFrame::NoFrame);
    // Resizable, so the frame fills the viewport and its two stretches can centre the pane.
    m_detail->setWidgetResizable(true);
    m_detail->setBackgroundRole(QPalette::Window);
    detailLayout->addWidget(m_detail, 1);
    split->addWidget(detail, 1);

    // The selected row, not the current one: the list makes its first row current when it takes
    // the focus, which must not leave a pane that no row stands for.
    m_sidebar->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_sidebar, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = m_sidebar->selectedItems();
        // The list is empty during clearSelection, and that case must leave the pane as it is.
        if (!selected.isEmpty()) setSelection(selected.first()->data(Qt::UserRole).toString());
    });
    // m_pane is still null here, so this first call always builds a pane, even for an empty tag.
    setSelection(selection);
}

QString PreferencesView::title() const
{
    // Capitalises the first letter of the tag, so "calendars" becomes "Calendars"; an empty
    // selection gives an empty title.
    if (m_selection.isEmpty()) return m_selection;
    return m_selection.left(1).toUpper() + m_selection.mid(1);
}

void PreferencesView::setSelection(const QString& tag)
{
    // Reselecting the shown pane keeps it and whatever is open in it. The m_pane check is needed
    // because m_selection starts empty: without it, a first call with an empty tag would return
    // before any pane was built.
    if (m_pane && tag == m_selection) return;
    m_selection = tag;
    int row = -1;
    // Rows are matched by tag; an unknown tag leaves row at -1.
    for (int i = 0; i < panes().size(); ++i)
        if (panes()[i].tag == tag) row = i;
    {
        // Blocked so that moving the row does not fire itemSelectionChanged and re-enter
        // setSelection.
        const QSignalBlocker quiet(m_sidebar);
        m_sidebar->setCurrentRow(row);
        // With no matching row, nothing stays highlighted, while build() still shows the General
        // pane for that tag.
        if (row < 0) m_sidebar->clearSelection();
    }
    m_title->setText(title());

    // A new pane from scratch: the previous one goes with every sheet and dialog it had open.
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("detailFrame"));
    auto* centred = new QHBoxLayout(frame);
    centred->setContentsMargins(24, 8, 24, 24);
    centred->addStretch(1);
    // The new pane is built and stored before the old frame is deleted, so m_pane never refers to
    // the destroyed form.
    m_pane = build(tag);
    centred->addWidget(m_pane, 1000);
    centred->addStretch(1);
    // takeWidget hands back the previous frame, and deleting it destroys the previous pane and
    // every child it owned.
    delete m_detail->takeWidget();
    m_detail->setWidget(frame);
}

SettingsForm* PreferencesView::build(const QString& tag)
{
    // Privacy takes the configuration values by value, read again each time the pane is built.
    if (tag == u"privacy") return new PrivacyPane(
            m_defaults, AppConfiguration::values(), m_services.crashReporter, m_services.opener);
    // Any tag not named here gets the General pane, whether it is "general", an unknown tag or an
    // empty one.
    if (tag != u"calendars" && tag != u"alerts" && tag != u"sounds" && tag != u"appearance" && tag != u"chimes")
        return new GeneralPane(
            m_model, m_defaults,
            [this](const QString& id) {
                // openWindow is read at the moment a window is asked for, so a callback set after
                // the view was built is still used; while it is unset, the request is dropped.
                if (openWindow) openWindow(id);
            },
            m_services.keyboardLayout, m_services.calendar.desktop());

    // Each view of a pane is placed with one line; the views draw their own sections.
    auto* form = new SettingsForm;
    // Object names follow the tag, such as "alertsPane".
    form->setObjectName(tag + QStringLiteral("Pane"));
    if (tag == u"calendars") {
        // The model outlives every window.
        form->place(new CalendarPermissionPreferences(&m_services.calendar, [model = &m_model] { return model->refresh(); }));
        form->place(new CalendarAlertPreferences(&m_model.rules(), &m_defaults));
    } else if (tag == u"alerts") {
        form->place(new AlertControlsPreferences(m_defaults));
        form->place(new AlertPriorityPreferences(m_services.priorityClassifier, m_defaults));
    } else if (tag == u"sounds") {
        // Sounds is the one pane whose view sits in a titled section made by the form, rather than
        // drawing its own sections.
        form->add(QStringLiteral("Alert sound"), new AlertSoundPreferences(m_defaults, m_services.clock, m_services.sound, ResourceBundle::main(), m_services.prefs));
    } else if (tag == u"appearance") {
        form->place(new AppearancePane(
            m_model, m_defaults, m_services.prefs, m_services.themeDialogs, m_services.calendar.desktop()));
    } else {
        // Reached only for "chimes", since every other tag either returned earlier or matched a
        // branch above.
        form->place(new ChimeSettings(
            m_model.chimes(), m_services.chimeNotifications, &m_defaults, m_services.clock, m_services.handoff));
    }
    return form;
}

} // namespace vantorel
