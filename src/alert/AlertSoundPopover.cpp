/*
 * Builds a fixed 500-wide popup frame that wraps an AlertSoundPreferences editor under an "Alert
 * sound" heading and a Done button. The frame creates and owns the editor, and gives it the main
 * resource bundle. Done closes the popup, and because the frame deletes itself on close, the
 * editor and its preview are destroyed with it.
 */
#include "alert/AlertSoundPopover.h"

#include "alert/AlertSoundPreferences.h"
#include "alert/AlertTextStyle.h"
#include "alert/AlertThemeEnvironment.h"
#include "platform/ResourceBundle.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

AlertSoundPopover::AlertSoundPopover(
    UserDefaults& defaults, const Clock& clock, SoundDevice& device, const DisplayPrefs& prefs, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_preferences(new AlertSoundPreferences(defaults, clock, device, ResourceBundle::main(), prefs, this))
{
    setObjectName(QStringLiteral("soundPopover"));
    // Closing destroys the frame, whether by Done or by a click outside the popup. The editor's
    // destructor then stops any preview still playing.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFixedWidth(500);
    // A custom theme colours the alert, not its settings.
    AlertThemeEnvironment::set(this, std::nullopt);

    auto* heading = new QLabel(QStringLiteral("Alert sound"), this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(AlertTextStyles::font(AlertTextStyle::headline));
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("soundDone"));
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QWidget::close);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 0);
    header->addWidget(heading);
    header->addStretch(1);
    header->addWidget(done);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("soundGroup"));
    auto* groupLayout = new QVBoxLayout(group);
    // The editor sits in a group box. The form layout insets it 20 from the frame's sides and
    // bottom.
    groupLayout->addWidget(m_preferences);

    auto* form = new QVBoxLayout;
    form->setContentsMargins(20, 0, 20, 20);
    form->addWidget(group);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addLayout(form, 1);
    // As tall as its settings, with no empty space below them.
    setFixedHeight(sizeHint().height());
}

} // namespace vantorel
