#include "settings/PreferencesView.h"

#include "alert/AlertSoundPreferences.h"
#include "app/AppModel.h"
#include "platform/CrashReporter.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "settings/GeneralPane.h"
#include "settings/PrivacyPane.h"
#include "settings/SettingsForm.h"
#include "sources/AppConfiguration.h"
#include "ui/KitLook.h"
#include "ui/Symbol.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantorel {

const QList<PreferencesView::Pane>& PreferencesView::panes()
{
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

QSet<int> PreferencesView::storedWorkdays(const UserDefaults& defaults)
{
    QSet<int> fallback;
    for (const int day : SettingsDefaults::workdays) fallback.insert(day);
    const auto list = defaults.list(SettingsKeys::workdays);
    if (!list) return fallback;
    QSet<int> days;
    for (const QVariant& value : *list) {
        if (value.typeId() != QMetaType::LongLong) return fallback;
        days.insert(int(value.toLongLong()));
    }
    return days;
}

PreferencesView::PreferencesView(AppModel& model, UserDefaults& defaults, const QString& selection, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_defaults(defaults)
    , m_workdays(storedWorkdays(defaults))
    , m_sidebar(new QListWidget(this))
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
    sidebar->setMinimumWidth(170);
    sidebar->setMaximumWidth(220);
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
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setIconSize(QSize(18, 18));
    m_sidebar->setSpacing(2);
    QPalette listPalette = m_sidebar->palette();
    listPalette.setBrush(QPalette::Base, Qt::NoBrush);
    m_sidebar->setPalette(listPalette);
    m_sidebar->viewport()->setAutoFillBackground(false);
    for (const Pane& pane : panes()) {
        auto* item = new QListWidgetItem(pane.label, m_sidebar);
        item->setData(Qt::UserRole, pane.tag);
        item->setSizeHint(QSize(0, 32));
    }
    drawSidebarIcons();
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
    m_title->setTextFormat(Qt::PlainText);
    m_title->setContentsMargins(24, 14, 24, 10);
    KitLook::setFont(m_title, KitLook::TextStyle::title3, QFont::Bold);
    detailLayout->addWidget(m_title);
    m_detail->setObjectName(QStringLiteral("detailScroll"));
    m_detail->setFrameShape(QFrame::NoFrame);
    m_detail->setWidgetResizable(true);
    m_detail->setBackgroundRole(QPalette::Window);
    detailLayout->addWidget(m_detail, 1);
    split->addWidget(detail, 1);

    // The selected row, not the current one: the list makes its first row current when it takes
    // the focus, which must not leave a pane that no row stands for.
    m_sidebar->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_sidebar, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = m_sidebar->selectedItems();
        if (!selected.isEmpty()) setSelection(selected.first()->data(Qt::UserRole).toString());
    });
    setSelection(selection);
}

QString PreferencesView::title() const
{
    if (m_selection.isEmpty()) return m_selection;
    return m_selection.left(1).toUpper() + m_selection.mid(1);
}

void PreferencesView::setSelection(const QString& tag)
{
    if (m_pane && tag == m_selection) return;
    m_selection = tag;
    int row = -1;
    for (int i = 0; i < panes().size(); ++i)
        if (panes()[i].tag == tag) row = i;
    {
        const QSignalBlocker quiet(m_sidebar);
        m_sidebar->setCurrentRow(row);
        if (row < 0) m_sidebar->clearSelection();
    }
    m_title->setText(title());

    // A new pane from scratch: the previous one goes with every sheet and dialog it had open.
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("detailFrame"));
    auto* centred = new QHBoxLayout(frame);
    centred->setContentsMargins(24, 8, 24, 24);
    centred->addStretch(1);
    m_pane = build(tag);
    centred->addWidget(m_pane, 1000);
    centred->addStretch(1);
    delete m_detail->takeWidget();
    m_detail->setWidget(frame);
}

SettingsForm* PreferencesView::build(const QString& tag)
{
    if (tag == u"calendars") {
        auto* form = new SettingsForm;
        form->placeholder(QStringLiteral("Calendar access"), QStringLiteral("Calendar permission rows"));
        form->placeholder(QStringLiteral("Calendar alerts"), QStringLiteral("Calendar alert settings"));
        return form;
    }
    if (tag == u"alerts") {
        auto* form = new SettingsForm;
        form->placeholder(QStringLiteral("Alert behaviour"), QStringLiteral("Alert behaviour settings"));
        form->placeholder(QStringLiteral("Alert priority"), QStringLiteral("Alert priority settings"));
        return form;
    }
    if (tag == u"sounds") {
        auto* form = new SettingsForm;
        form->add(QStringLiteral("Alert sound"), new AlertSoundPreferences);
        return form;
    }
    if (tag == u"appearance") {
        auto* form = new SettingsForm;
        form->placeholder(QStringLiteral("Appearance"), QStringLiteral("Appearance settings"));
        return form;
    }
    if (tag == u"chimes") {
        auto* form = new SettingsForm;
        form->placeholder(QStringLiteral("Chimes"), QStringLiteral("Chime settings"));
        return form;
    }
    if (tag == u"privacy")
        return new PrivacyPane(m_defaults, AppConfiguration::values(), CrashReporter::shared());
    return new GeneralPane(m_model, m_defaults, [this](const QString& id) {
        if (openWindow) openWindow(id);
    });
}

void PreferencesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) drawSidebarIcons();
}

void PreferencesView::drawSidebarIcons()
{
    // In the text colour, so that they follow a change between light and dark.
    const QColor ink = palette().color(QPalette::WindowText);
    for (int row = 0; row < m_sidebar->count(); ++row)
        m_sidebar->item(row)->setIcon(Symbol::icon(panes()[row].symbol, ink));
}

} // namespace vantorel
