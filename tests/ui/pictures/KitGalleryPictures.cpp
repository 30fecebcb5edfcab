// Draws every component of the layout kit in one window, in light and dark palettes, into the
// build folder (tests/ui/screenshots), for people to look at.
#include "OnOffControls.h"
#include "support/KitPalette.h"
#include "support/KitStyleInstalled.h"
#include "support/ScreenshotFolder.h"
#include "ui/EdgeFade.h"
#include "ui/Heading.h"
#include "ui/IconTile.h"
#include "ui/InsetGroup.h"
#include "ui/KitLook.h"
#include "ui/NativeActionRow.h"
#include "ui/NativeEditor.h"
#include "ui/NativeSectionStyle.h"
#include "ui/NativeWeekdayPicker.h"
#include "ui/PillButton.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Builds a push button styled by PillButton::apply and returns it without a parent; whichever
// layout takes it becomes its owner.
QPushButton* pill(const QString& text)
{
    auto* button = new QPushButton(text);
    PillButton::apply(button);
    return button;
}

// Builds the whole gallery as one unparented top-level widget, in two columns: components on the
// left at stretch 1, and the editor and fade on the right at stretch 0. The caller owns the
// returned widget.
QWidget* gallery()
{
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("kitGallery"));
    auto* columns = new QHBoxLayout(window);
    columns->setContentsMargins(24, 24, 24, 24);
    columns->setSpacing(24);

    auto* left = new QVBoxLayout;
    left->setSpacing(16);
    left->addWidget(new Heading(QStringLiteral("Inset group with setup rows")));
    auto* group = new InsetGroup;
    auto* pause = pill(QStringLiteral("Pause"));
    // The name lets shoot find this button with findChild as the first focus stop.
    pause->setObjectName(QStringLiteral("pausePill"));
    group->addRow(new SetupRow(QStringLiteral("bell.badge.fill"), QColor(0x34, 0xc7, 0x59), QStringLiteral("Alerts on"),
        QStringLiteral("Alerts appear on your selected displays while this app is running."), true, pause));
    group->addRow(new RowDivider);
    group->addRow(new SetupRow(QStringLiteral("calendar"), QColor(0xff, 0x3b, 0x30), QStringLiteral("Calendars"),
        std::nullopt, true, pill(QStringLiteral("Choose"))));
    group->addRow(new RowDivider);
    // The title and subtitle carry markup characters, so the picture shows how SetupRow displays
    // such text.
    group->addRow(new SetupRow(QStringLiteral("person.crop.circle"), QColor(0x0a, 0x84, 0xff), QStringLiteral("R&D <b>team</b>"),
        QStringLiteral("Outside text stays literal: a & b <i>c</i>"), true, new QCheckBox));
    left->addWidget(group);

    left->addWidget(new Heading(QStringLiteral("Icon tiles")));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    const std::pair<const char*, QColor> tileSpecs[] = { { "pause.fill", Qt::gray }, { "bell.badge.fill", QColor(0x34, 0xc7, 0x59) },
        { "checklist", QColor(0xff, 0x95, 0x00) }, { "sun.max", QColor(0xff, 0xcc, 0x00) }, { "gearshape", QColor(0x8e, 0x8e, 0x93) } };
    for (const auto& [symbol, color] : tileSpecs) tiles->addWidget(new IconTile(QString::fromLatin1(symbol), color));
    tiles->addWidget(new IconTile(QStringLiteral("calendar.badge.clock"), QColor(0xaf, 0x52, 0xde), 48));
    tiles->addStretch();
    left->addLayout(tiles);

    left->addWidget(new Heading(QStringLiteral("Action rows")));
    auto* wide = new NativeActionRow;
    wide->addItem(pill(QStringLiteral("Join meeting")));
    wide->addItem(pill(QStringLiteral("Details")));
    // Left alignment keeps this row at its own width instead of stretching it across the column.
    left->addWidget(wide, 0, Qt::AlignLeft);
    auto* narrowHolder = new QWidget;
    // The 120-pixel width is too narrow for both pills side by side, so the picture shows how
    // NativeActionRow handles a lack of room.
    narrowHolder->setFixedWidth(120);
    auto* narrowLayout = new QVBoxLayout(narrowHolder);
    narrowLayout->setContentsMargins(0, 0, 0, 0);
    auto* narrow = new NativeActionRow;
    narrow->addItem(pill(QStringLiteral("Join meeting")));
    narrow->addItem(pill(QStringLiteral("Details")));
    narrowLayout->addWidget(narrow);
    left->addWidget(narrowHolder);

    left->addWidget(new Heading(QStringLiteral("Check boxes and radio buttons")));
    auto* controls = new QHBoxLayout;
    test::addOnOffControls(controls);
    // Relies on the first item that addOnOffControls adds being a widget. shoot looks it up as a
    // QCheckBox, so if it is anything else the lookup yields null and the focus assertion fails.
    controls->itemAt(0)->widget()->setObjectName(QStringLiteral("offCheckBox"));
    auto* disabled = new QCheckBox(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    controls->addWidget(disabled);
    controls->addStretch();
    left->addLayout(controls);

    auto* section = new NativeSection(QStringLiteral("Native section"));
    auto* weekdays = new NativeWeekdayPicker;
    weekdays->setSelection({ 2, 3, 4, 5, 6 });
    section->addWidget(weekdays);
    left->addWidget(section);
    left->addStretch();
    columns->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(16);
    auto* editor = new NativeEditor(QStringLiteral("Native editor"), 480, 420);
    // The fixed size matches the numbers given to the constructor, so the right column's layout
    // cannot resize the editor.
    editor->setFixedSize(480, 420);
    auto* field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Title"));
    // Index 0 and then index 1 put the title field first and the stand-alone row second, ahead of
    // anything the editor's content already holds.
    editor->content()->insertWidget(0, field);
    auto* standalone = new SetupRow(QStringLiteral("Stand-alone row"), QStringLiteral("No inset padding"), false, nullptr, new QCheckBox);
    editor->content()->insertWidget(1, standalone);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setDefault(true);
    editor->addAction(cancel);
    editor->addAction(save);
    right->addWidget(editor);

    right->addWidget(new Heading(QStringLiteral("Edge fade")));
    auto* scroll = new QScrollArea;
    scroll->setFixedHeight(140);
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    for (int i = 1; i <= 12; ++i) listLayout->addWidget(new QLabel(QStringLiteral("Scrolling line %1").arg(i)));
    scroll->setWidget(list);
    // The fade is applied to the viewport, not the scroll area, because the viewport is the widget
    // that shows the scrolling lines.
    EdgeFade::apply(scroll->viewport());
    right->addWidget(scroll);
    right->addStretch();
    columns->addLayout(right, 0);
    return window;
}

// Saves one plain picture and one picture per focus stop, all built under the palette chosen by
// dark.
void shoot(bool dark)
{
    // The application palette is set before gallery() builds the widgets, so they take the palette
    // from the start.
    QApplication::setPalette(dark ? test::KitPalette::dark() : test::KitPalette::light());
    // The unique_ptr deletes the window when shoot returns, including the early return taken when
    // an ASSERT fails.
    std::unique_ptr<QWidget> window(gallery());
    window->resize(1100, 760);
    window->show();
    // Lets layout and painting run before grab(); without it the picture may show an unlaid-out
    // window.
    QApplication::processEvents();
    ASSERT_TRUE(window->grab().toImage().save(test::screenshotFile(QStringLiteral("kit-gallery"), dark)));
    // Keyboard focus, as Tab leaves it, on the first pill and then on the first check box.
    QApplication::setActiveWindow(window.get());
    const std::pair<QWidget*, const char*> stops[] = {
        { window->findChild<QPushButton*>(QStringLiteral("pausePill")), "pill" },
        { window->findChild<QCheckBox*>(QStringLiteral("offCheckBox")), "check-box" },
    };
    for (const auto& [control, name] : stops) {
        ASSERT_NE(control, nullptr);
        // At least one Tab: the window's first control takes the focus when the window is
        // activated, which is not the keyboard's focus and shows no ring.
        int tabs = 0;
        do
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Tab);
        while (QApplication::focusWidget() != control && ++tabs < 60);
        ASSERT_EQ(QApplication::focusWidget(), control);
        // Processes events so the focus ring is painted before the grab.
        QApplication::processEvents();
        ASSERT_TRUE(window->grab().toImage().save(
            test::screenshotFile(QStringLiteral("kit-gallery-focus-%1").arg(QLatin1String(name)), dark)));
    }
}

TEST(KitGalleryPictures, EveryComponent)
{
    shoot(false);
    shoot(true);
    // Restores the light palette, so anything that runs after this test does not inherit the dark
    // one.
    QApplication::setPalette(test::KitPalette::light());
}

} // namespace
} // namespace vantorel
