#include "dashboard/RemindersPage.h"

#include "DashboardFixture.h"
#include "app/AppModel.h"
#include "dashboard/CalendarPermissionRow.h"
#include "dashboard/DashboardTexts.h"
#include "dashboard/ReminderEditor.h"
#include "engine/DateTexts.h"
#include "platform/SettingsKeys.h"
#include "support/KitPalette.h"
#include "support/PixelContrast.h"
#include "support/TextContrast.h"
#include "ui/IconTile.h"
#include "ui/InsetGroup.h"
#include "ui/NativeEditor.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"

#include <QChildEvent>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

constexpr double day = 86400;

class RemindersPageTest : public DashboardFixture {
protected:
    void openDashboard()
    {
        DashboardSheets sheets;
        sheets.reminderEditor = &ReminderEditor::sheet;
        open(sheets);
        dashboard().setSelection(Destination::reminders);
        QApplication::processEvents();
    }

    RemindersPage& page() { return *qobject_cast<RemindersPage*>(dashboard().page(Destination::reminders)); }
    template<typename T> T* find(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }
    bool shown(const char* name)
    {
        auto* widget = find<QWidget>(name);
        return widget && widget->isVisibleTo(window.get());
    }

    // What the reminder list holds, top to bottom: "row:<title>" or "divider".
    QStringList listItems()
    {
        QStringList out;
        QVBoxLayout* rows = find<InsetGroup>("reminderList")->rows();
        for (int i = 0; i < rows->count(); ++i) {
            QWidget* w = rows->itemAt(i)->widget();
            if (auto* row = qobject_cast<SetupRow*>(w))
                out.append(QStringLiteral("row:") + row->title());
            else if (qobject_cast<RowDivider*>(w))
                out.append(QStringLiteral("divider"));
        }
        return out;
    }

    // What the application does on the Reminders page for `change` until the window has
    // settled (each enclosing widget is laid out in an event loop pass of its own): the widgets
    // made, the deletions left for later, the events posted to its widgets (each one the queue
    // holds until it is delivered, and a widget deleted meanwhile has to be searched out of it),
    // and how many of `watched` were moved or resized.
    struct Settled {
        int made = 0;
        int deferredDeletes = 0;
        int posted = 0;
        int movedOrResized = 0;
    };
    template <typename Change> Settled settle(const QList<SetupRow*>& watched, Change change)
    {
        struct Counter : QObject {
            QWidget* page;
            QSet<QObject*> watched;
            Settled counts;
            bool onPage(QObject* object) const
            {
                return object == page || page->isAncestorOf(qobject_cast<QWidget*>(object));
            }
            bool eventFilter(QObject* object, QEvent* event) override
            {
                switch (event->type()) {
                case QEvent::ChildAdded:
                    if (static_cast<QChildEvent*>(event)->child()->isWidgetType() && onPage(object)) ++counts.made;
                    break;
                case QEvent::DeferredDelete:
                    if (onPage(object)) {
                        ++counts.deferredDeletes;
                        ++counts.posted;
                    }
                    break;
                // The kinds that only ever arrive through the queue.
                case QEvent::LayoutRequest:
                case QEvent::PolishRequest:
                case QEvent::MetaCall:
                    if (onPage(object)) ++counts.posted;
                    break;
                case QEvent::Move:
                case QEvent::Resize:
                    if (watched.contains(object)) ++counts.movedOrResized;
                    break;
                default: break;
                }
                return false;
            }
        } counter;
        counter.page = &page();
        counter.watched = QSet<QObject*>(watched.cbegin(), watched.cend());
        qApp->installEventFilter(&counter);
        change();
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qApp->removeEventFilter(&counter);
        return counter.counts;
    }

    // The list as it should read for these titles: rows with a divider between each two.
    static QStringList listOf(const QStringList& titles)
    {
        QStringList out;
        for (const QString& title : titles) {
            if (!out.isEmpty()) out.append(QStringLiteral("divider"));
            out.append(QStringLiteral("row:") + title);
        }
        return out;
    }

    // Made with the clock at `made`, then back to T.
    void add(TimePoint made, const QString& title, TimePoint date, qint64 repeatDays)
    {
        wall.set(made);
        app->model.addReminder(title, date, repeatDays, QString());
        wall.set(T);
    }
};

TEST_F(RemindersPageTest, TheEmptyStateGivesWayToTheListAsRemindersArrive)
{
    launch();
    openDashboard();
    EXPECT_TRUE(shown("remindersEmpty"));
    EXPECT_FALSE(shown("remindersHeading"));
    EXPECT_EQ(text("remindersEmptyTitle"), QStringLiteral("Your next little nudge"));
    EXPECT_EQ(text("remindersEmptyDescription"), DashboardTexts::remindersEmptyDescription);

    // "New Reminder" opens the editor for a new reminder.
    find<QPushButton>("emptyNewReminderButton")->click();
    QApplication::processEvents();
    ASSERT_NE(openSheet(), nullptr);
    auto* editor = openSheet()->findChild<ReminderEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editor()->title(), QStringLiteral("New reminder"));
    editor->titleField()->setText(QStringLiteral("Pay rent"));
    editor->saveButton()->click();
    QApplication::processEvents();

    EXPECT_FALSE(shown("remindersEmpty"));
    EXPECT_TRUE(shown("remindersHeading"));
    EXPECT_EQ(text("remindersHeading"), DashboardTexts::onThisComputer);
    EXPECT_EQ(listItems(), QStringList { QStringLiteral("row:Pay rent") });

    app->model.addReminder(QStringLiteral("Call Ana"), T + 600, 0, QString());
    app->model.addReminder(QStringLiteral("Book flights"), T + 7200, 0, QString());
    EXPECT_EQ(listItems(),
        (QStringList { QStringLiteral("row:Pay rent"), QStringLiteral("divider"), QStringLiteral("row:Call Ana"),
            QStringLiteral("divider"), QStringLiteral("row:Book flights") }));

    const QList<CustomReminder> all = app->model.reminders();
    for (const CustomReminder& r : all) app->model.deleteReminder(r.id);
    EXPECT_TRUE(shown("remindersEmpty"));
    EXPECT_FALSE(shown("remindersHeading"));
}

TEST_F(RemindersPageTest, RowsFollowTheFirstDateAndShowTheNextOne)
{
    launch();
    // 09:00 UTC on the day of T.
    const TimePoint nine = T - 14000;
    add(T - 22 * day, QStringLiteral("Weekly review"), nine - 21 * day, 7);
    add(T, QStringLiteral("Dentist"), T + 2 * day, 0);
    add(T - 3 * day, QStringLiteral("Stretch"), nine - 2 * day, 1);
    add(T, QStringLiteral("Plants"), T + 2 * day, 3); // the same first date as "Dentist", made later
    add(T - 2 * day, QStringLiteral("Lapsed"), T - 1 * day, -1);
    openDashboard();

    const QLocale locale;
    auto when = [&](TimePoint t) { return DateTexts::dateTime(TimePoints::toDateTime(t, QTimeZone::utc()), locale); };
    struct Expected {
        QString title;
        QString subtitle;
        QString symbol;
    };
    const QList<Expected> expected {
        { QStringLiteral("Weekly review"), when(nine + 7 * day) + QStringLiteral(" \u00B7 Weekly"), QStringLiteral("repeat") },
        { QStringLiteral("Stretch"), when(nine + day) + QStringLiteral(" \u00B7 Daily"), QStringLiteral("repeat") },
        { QStringLiteral("Lapsed"), when(T - day) + QStringLiteral(" \u00B7 Once"), QStringLiteral("bell.fill") },
        { QStringLiteral("Dentist"), when(T + 2 * day) + QStringLiteral(" \u00B7 Once"), QStringLiteral("bell.fill") },
        // Never "Weekly" for a period that is not a week.
        { QStringLiteral("Plants"), when(T + 2 * day) + QStringLiteral(" \u00B7 Every 3 days"), QStringLiteral("repeat") },
    };
    const QList<SetupRow*> rows = page().rows();
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].title.toStdString());
        EXPECT_EQ(rows[i]->title(), expected[i].title);
        EXPECT_EQ(rows[i]->subtitle(), expected[i].subtitle);
        ASSERT_NE(rows[i]->tile(), nullptr);
        EXPECT_EQ(rows[i]->tile()->symbol(), expected[i].symbol);
        auto* edit = rows[i]->findChild<QPushButton*>(QStringLiteral("editReminderButton"));
        auto* remove = rows[i]->findChild<QPushButton*>(QStringLiteral("deleteReminderRowButton"));
        ASSERT_TRUE(edit && remove);
        EXPECT_EQ(edit->accessibleName(), QStringLiteral("Edit ") + expected[i].title);
        EXPECT_EQ(remove->accessibleName(), QStringLiteral("Delete ") + expected[i].title);
    }

    // The daily reminder's date moves on once today's 09:00 is more than 300 s past.
    wall.set(nine + 2 * day + 300);
    app->model.tick();
    EXPECT_EQ(page().rows()[1]->subtitle(), when(nine + 2 * day) + QStringLiteral(" \u00B7 Daily"));
    wall.set(nine + 2 * day + 301);
    app->model.tick();
    EXPECT_EQ(page().rows()[1]->subtitle(), when(nine + 3 * day) + QStringLiteral(" \u00B7 Daily"));

    // In another zone the next tick writes every date in it.
    const QTimeZone tokyo(QByteArrayLiteral("Asia/Tokyo"));
    const QList<CustomReminder> shown = RemindersPage::ordered(app->model.reminders());
    app->model.setTimeZone(tokyo);
    app->model.tick();
    ASSERT_EQ(page().rows().size(), shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i].title.toStdString());
        const QString expected = RemindersPage::subtitle(shown[i], app->model.now(), tokyo);
        EXPECT_NE(expected, RemindersPage::subtitle(shown[i], app->model.now(), QTimeZone::utc()));
        EXPECT_EQ(page().rows()[i]->subtitle(), expected);
    }
}

TEST_F(RemindersPageTest, TitlesAreShownAsTypedAlsoWithPrivateTitles)
{
    defaults.setBool(SettingsKeys::privateTitles, true);
    launch();
    app->model.addReminder(QStringLiteral("<b>Pay</b> & rent"), T + 600, 0, QString());
    openDashboard();
    ASSERT_EQ(page().rows().size(), 1);
    auto* title = page().rows().first()->findChild<QLabel*>(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("<b>Pay</b> & rent"));
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
}

TEST_F(RemindersPageTest, ChooseListsAppearsOnlyWithAccessAndLeadsToTheCalendarsPage)
{
    launch();
    openDashboard();
    // The task lists' access row comes first, then "Choose lists".
    auto accessRows = [&] {
        QStringList out;
        QVBoxLayout* rows = find<InsetGroup>("reminderAccess")->rows();
        for (int i = 0; i < rows->count(); ++i)
            if (QWidget* w = rows->itemAt(i)->widget()) out.append(w->objectName());
        return out;
    };
    auto* permission = find<CalendarPermissionRow>("reminders-permission");
    ASSERT_NE(permission, nullptr);
    EXPECT_TRUE(permission->reminders());
    EXPECT_TRUE(permission->inset());
    EXPECT_EQ(accessRows(),
        (QStringList { QStringLiteral("reminders-permission"), QStringLiteral("chooseListsDivider"),
            QStringLiteral("chooseListsButton") }));
    ASSERT_TRUE(shown("chooseListsButton"));
    EXPECT_TRUE(shown("chooseListsDivider"));
    auto* row = find<QPushButton>("chooseListsButton")->findChild<SetupRow*>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->title(), QStringLiteral("Choose lists"));
    EXPECT_EQ(row->subtitle(), DashboardTexts::chooseListsSubtitle);
    find<QPushButton>("chooseListsButton")->click();
    QApplication::processEvents();
    EXPECT_EQ(dashboard().selection(), Destination::calendars);
    EXPECT_EQ(openSheet(), nullptr);
    window.reset();

    // Without the calendar folder there is no access, so nothing to choose.
    ASSERT_TRUE(QDir(root).removeRecursively());
    launch();
    openDashboard();
    EXPECT_EQ(accessRows(), QStringList { QStringLiteral("reminders-permission") });

    // Access that arrives later shows the row at the next read.
    ASSERT_TRUE(QDir().mkpath(root));
    QCoro::waitFor(app->model.refresh());
    EXPECT_EQ(accessRows(),
        (QStringList { QStringLiteral("reminders-permission"), QStringLiteral("chooseListsDivider"),
            QStringLiteral("chooseListsButton") }));
}

// The chevron of "Choose lists", the sign that the row leads on, shows beside its label in every
// scheme the desktop turns to.
TEST_F(RemindersPageTest, TheChooseListsChevronShowsInEveryScheme)
{
    launch();
    openDashboard();
    auto* button = find<QPushButton>("chooseListsButton");
    ASSERT_TRUE(shown("chooseListsButton"));
    for (const auto& scheme : KitPalette::schemes()) {
        SCOPED_TRACE(scheme.name);
        QApplication::setPalette(scheme.palette);
        const QImage picture = test::picture(window.get());
        auto* chevron = button->findChild<QLabel*>(QStringLiteral("chooseListsChevron"));
        ASSERT_NE(chevron, nullptr);
        const Mark seen = mark(picture, areaIn(window.get(), chevron));
        EXPECT_GE(seen.ink.contrast, markContrast) << seen.said();
    }
    QApplication::setPalette(KitPalette::light());
}

TEST_F(RemindersPageTest, TheServicesErrorStandsInRedBetweenAccessAndReminders)
{
    launch();
    openDashboard();
    EXPECT_FALSE(shown("remindersError"));
    QCoro::waitFor(app->calendar.completeReminder(AlertOccurrence())); // refused: the service says why
    ASSERT_TRUE(app->calendar.error().has_value());
    for (const bool withReminders : { false, true }) {
        if (withReminders) app->model.addReminder(QStringLiteral("Pay rent"), T + 600, 0, QString());
        EXPECT_TRUE(shown("remindersError"));
        EXPECT_EQ(text("remindersError"), *app->calendar.error());
        auto* error = find<QLabel>("remindersError");
        EXPECT_EQ(error->textFormat(), Qt::PlainText);
        // The destructive red, as deep or light as small text needs, in the scheme of the moment.
        for (const QPalette& scheme : { KitPalette::dark(), KitPalette::light() }) {
            QApplication::setPalette(scheme);
            QApplication::processEvents();
            const TextContrast texts = TextContrast::of(page().window());
            EXPECT_TRUE(texts.measured.contains(QStringLiteral("remindersError")));
            EXPECT_TRUE(texts.unreadable.isEmpty()) << texts.unreadable.join(u'\n').toStdString();
        }
        const int at = page().layout()->indexOf(error);
        QWidget* next = withReminders ? find<QWidget>("remindersHeading")->parentWidget() : find<QWidget>("remindersEmpty");
        EXPECT_EQ(page().layout()->indexOf(find<QWidget>("reminderAccess")), at - 1);
        EXPECT_GT(page().layout()->indexOf(next), at);
    }
}

TEST_F(RemindersPageTest, EditAndDeleteActOnTheirOwnRow)
{
    launch();
    app->model.addReminder(QStringLiteral("Pay rent"), T + 600, 0, QStringLiteral("by transfer"));
    app->model.addReminder(QStringLiteral("Call Ana"), T + 1200, 1, QString());
    openDashboard();

    page().rows()[1]->findChild<QPushButton*>(QStringLiteral("editReminderButton"))->click();
    QApplication::processEvents();
    auto* editor = openSheet()->findChild<ReminderEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editor()->title(), QStringLiteral("Edit reminder"));
    EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Call Ana"));
    editor->titleField()->setText(QStringLiteral("Call Ana back"));
    editor->saveButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(page().rows()[1]->title(), QStringLiteral("Call Ana back"));
    EXPECT_EQ(app->model.reminders().size(), 2);

    // Delete asks first; "Cancel" keeps the reminder, "Delete reminder" removes only that one.
    const QString rent = app->model.reminders().first().id;
    for (const bool confirm : { false, true }) {
        page().rows()[0]->findChild<QPushButton*>(QStringLiteral("deleteReminderRowButton"))->click();
        QApplication::processEvents();
        auto* dialog = qobject_cast<QMessageBox*>(openSheet());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->informativeText(), QStringLiteral("Pay rent"));
        ASSERT_TRUE(dashboard().deletingReminder().has_value());
        EXPECT_EQ(dashboard().deletingReminder()->id, rent);
        dialog->findChild<QPushButton*>(confirm ? QStringLiteral("deleteReminderButton") : QStringLiteral("cancelDeletionButton"))
            ->click();
        QApplication::processEvents();
        EXPECT_FALSE(dashboard().deletingReminder().has_value());
        EXPECT_EQ(app->model.reminders().size(), confirm ? 1 : 2);
    }
    EXPECT_EQ(app->model.reminders().first().title, QStringLiteral("Call Ana back"));
    EXPECT_EQ(listItems(), QStringList { QStringLiteral("row:Call Ana back") });
}

// A change touches only the rows of the reminders it changes, whether the page holds a few
// reminders or many: the other rows stay the same widgets and stay where they are, nothing is
// deleted later, and neither the widgets a change makes nor the events it posts grow with the rows.
TEST_F(RemindersPageTest, AChangeTouchesOnlyTheRowsOfTheRemindersItChanges)
{
    launch();
    openDashboard();
    QList<int> madeForOne;
    QList<int> postedForOne;
    for (const int count : { 4, 40 }) {
        SCOPED_TRACE(count);
        for (const CustomReminder& r : QList<CustomReminder>(app->model.reminders())) app->model.deleteReminder(r.id);
        QStringList titles;
        for (int i = 0; i < count; ++i) {
            titles.append(QStringLiteral("Reminder %1").arg(i));
            app->model.addReminder(titles.last(), T + 600 * (i + 1), 0, QString());
        }
        settle(QList<SetupRow*>(), [] {});
        QList<SetupRow*> rows = page().rows();
        ASSERT_EQ(rows.size(), count);

        // One more, due last: its row is added under the others, which neither move nor change.
        const Settled added = settle(rows, [&] {
            app->model.addReminder(QStringLiteral("Latest"), T + 600 * (count + 1), 0, QString());
        });
        titles.append(QStringLiteral("Latest"));
        ASSERT_EQ(page().rows().size(), count + 1);
        ASSERT_EQ(page().rows().mid(0, count), rows);
        EXPECT_EQ(added.movedOrResized, 0);
        EXPECT_EQ(added.deferredDeletes, 0);
        EXPECT_GT(added.made, 0);
        madeForOne.append(added.made);
        postedForOne.append(added.posted);
        rows = page().rows();

        // A new title is set on the same row.
        const qsizetype middle = count / 2;
        const CustomReminder changed = app->model.reminders()[middle];
        const Settled renamed = settle(rows, [&] {
            app->model.updateReminder(changed.id, QStringLiteral("Renamed"), changed.date, 0, QString());
        });
        titles[middle] = QStringLiteral("Renamed");
        ASSERT_EQ(page().rows(), rows);
        EXPECT_EQ(rows[middle]->title(), QStringLiteral("Renamed"));
        EXPECT_EQ(renamed.made, 0);
        EXPECT_EQ(renamed.deferredDeletes, 0);

        // A reminder deleted takes its row and divider along; the rows above it stay put.
        const QList<SetupRow*> above = rows.mid(0, middle);
        const Settled deleted = settle(above, [&] { app->model.deleteReminder(changed.id); });
        titles.removeAt(middle);
        rows.removeAt(middle);
        EXPECT_EQ(page().rows(), rows);
        EXPECT_EQ(deleted.made, 0);
        EXPECT_EQ(deleted.deferredDeletes, 0);
        EXPECT_EQ(deleted.movedOrResized, 0);
        EXPECT_EQ(listItems(), listOf(titles));

        // The first one deleted: the new first row has no divider above it.
        settle(QList<SetupRow*>(), [&] { app->model.deleteReminder(app->model.reminders().first().id); });
        titles.removeFirst();
        EXPECT_EQ(listItems(), listOf(titles));
    }
    EXPECT_EQ(madeForOne[0], madeForOne[1]);
    EXPECT_EQ(postedForOne[0], postedForOne[1]);
}

// Behind another page the Reminders page makes no rows; shown, it has caught up.
TEST_F(RemindersPageTest, APageBehindAnotherCatchesUpWhenItIsShown)
{
    launch();
    app->model.addReminder(QStringLiteral("First"), T + 600, 0, QString());
    openDashboard();
    dashboard().setSelection(Destination::today);
    QApplication::processEvents();
    const Settled behind = settle(QList<SetupRow*>(), [&] {
        app->model.addReminder(QStringLiteral("Second"), T + 1200, 0, QString());
        app->model.addReminder(QStringLiteral("Third"), T + 1800, 7, QString());
        app->model.deleteReminder(app->model.reminders().first().id);
    });
    EXPECT_EQ(behind.made, 0);
    dashboard().setSelection(Destination::reminders);
    QApplication::processEvents();
    EXPECT_EQ(listItems(), listOf({ QStringLiteral("Second"), QStringLiteral("Third") }));
    ASSERT_EQ(page().rows().size(), 2);
    EXPECT_EQ(page().rows()[1]->tile()->symbol(), QStringLiteral("repeat"));
    EXPECT_TRUE(page().rows()[1]->subtitle()->endsWith(QStringLiteral(" \u00B7 Weekly")));
}

// Pages and rows that grow or shrink draw only what changed: what is on screen after rows come
// and go, on the Today page and on the Reminders page, is what the window draws afresh.
TEST_F(RemindersPageTest, WhatIsOnScreenAfterRowsComeAndGoIsWhatTheWindowDrawsAfresh)
{
    launch();
    openDashboard();
    window->resize(980, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto onScreen = [&] {
        return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto drawn = [&] { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    for (const Destination destination : { Destination::today, Destination::reminders }) {
        SCOPED_TRACE(Destinations::caseName(destination).toStdString());
        dashboard().setSelection(destination);
        const struct {
            const char* name;
            std::function<void()> change;
        } changes[] = {
            { "three added", [&] {
                 for (int i = 0; i < 3; ++i) app->model.addReminder(QStringLiteral("Added %1").arg(i), T + 900 + i * 60, 0, QString());
             } },
            { "one added first", [&] { app->model.addReminder(QStringLiteral("Soonest"), T + 120, 0, QString()); } },
            { "one renamed to wrap", [&] {
                 const CustomReminder r = app->model.reminders().first();
                 app->model.updateReminder(r.id, QStringLiteral("A title long enough to take two lines ").repeated(4), r.date, 0, QString());
             } },
            { "the first deleted", [&] { app->model.deleteReminder(app->model.reminders().first().id); } },
            { "all deleted", [&] {
                 for (const CustomReminder& r : QList<CustomReminder>(app->model.reminders())) app->model.deleteReminder(r.id);
             } },
        };
        for (const auto& c : changes) {
            SCOPED_TRACE(c.name);
            settle(QList<SetupRow*>(), c.change);
            EXPECT_TRUE(onScreen() == drawn());
        }
    }
}

} // namespace
} // namespace vantorel::test
