/*
 * Builds the editor sheet: a padded title header, a divider, a scrolling form that callers fill
 * through content(), a second divider and an action bar. The action bar puts a stretch first, so
 * buttons appended later collect at the trailing edge. The ideal size given at construction is
 * clamped between minimum and maximum and reported as the size hint. NativeEditorSizing starts
 * from that size, caps it by the owner window's size and resizes the sheet.
 */
#include "ui/NativeEditor.h"

#include "ui/Heading.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// A plain one-pixel horizontal rule drawn in the palette's Mid role.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

NativeEditor::NativeEditor(const QString& title, int width, int height, QWidget* parent)
    : QWidget(parent)
    , m_title(new Heading(title, KitLook::TextStyle::title2, this))
    , m_content(new QVBoxLayout)
    , m_actions(new QHBoxLayout)
    , m_ideal(QSize(width, height).expandedTo(minimum).boundedTo(maximum))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_title->setObjectName(QStringLiteral("editorTitle"));
    // The padding is the header's, not the label's own margins: a label is a frame, and a frame
    // resets its margins whenever it is moved into another window or restyled.
    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(24, 20, 24, 20);
    headerLayout->addWidget(m_title);
    layout->addWidget(header);
    layout->addWidget(divider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("editorForm"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget makes the form follow the scroll area's width, so only a vertical scroll
    // bar appears when sections outgrow the height.
    scroll->setWidgetResizable(true);
    auto* form = new QWidget(scroll);
    form->setLayout(m_content);
    m_content->setContentsMargins(24, 16, 24, 16);
    m_content->setSpacing(16);
    // The sections start under the title; whatever height is left stays below them.
    m_content->setAlignment(Qt::AlignTop);
    scroll->setWidget(form);
    // Stretch 1 gives the scroll area all the height the header and action bar leave.
    layout->addWidget(scroll, 1);

    layout->addWidget(divider(this));
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorActions"));
    bar->setLayout(m_actions);
    m_actions->setContentsMargins(24, 16, 24, 16);
    m_actions->setSpacing(8);
    // The stretch comes first, so every button added later sits to its right.
    m_actions->addStretch(1);
    layout->addWidget(bar);

    setMinimumSize(minimum);
    setMaximumSize(maximum);
}

QString NativeEditor::title() const
{
    return m_title->text();
}

void NativeEditor::addAction(QAbstractButton* button)
{
    // Buttons appear in the order they are added.
    m_actions->addWidget(button);
}

QSize NativeEditorSizing::size(const NativeEditor& editor, const QSize& offered)
{
    QSize s = editor.idealSize();
    // An invalid offered size leaves the ideal as it is. The limits apply last, so the minimum
    // wins over a small window. Example: an ideal of 540×520 with a 500×400 window is bounded to
    // 500×400, then expanded to 500×420.
    if (offered.isValid()) s = s.boundedTo(offered);
    return s.expandedTo(NativeEditor::minimum).boundedTo(NativeEditor::maximum);
}

void NativeEditorSizing::apply(QWidget* sheet, const NativeEditor& editor)
{
    QSize offered;
    // Without a parent widget, offered stays invalid and the sheet gets the editor's ideal size
    // within limits.
    if (QWidget* owner = sheet->parentWidget()) offered = owner->window()->size();
    sheet->resize(size(editor, offered));
}

} // namespace vantorel
