/*
 * Builds a row for the retention days and a row with two time fields and a button, and keeps both
 * in step with core. Values come in from the view through follow, while the operator's moves,
 * edits and presses go out through the controls. Handlers keep using the view's properties and the
 * controls after the constructor returns, so both must outlive the frame. The event filter sees
 * the time fields' keys before the fields do.
 */
#include "ui/settings/journal_frame.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>

#include "core/journal/journal_settings.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

JournalFrame::JournalFrame(const JournalSettingsView& view, JournalFrameControls& controls, QWidget* parent)
    : SettingsFrame("GroupJournal", QString(), parent), m_controls(controls)
{
    QSlider* track = addTrackRow(this, {"Label1", QString::fromStdString(view.retentionCaption.get()),
                                        "SetTimeDeleteLogs", 1, 90, view.retentionDaysPosition.get()});
    auto* caption = findChild<QLabel*>("Label1");
    follow(caption, view.retentionCaption,
           [caption](const std::string& t) { caption->setText(QString::fromStdString(t)); });
    follow(track, view.retentionDaysPosition, [track](int v) { track->setValue(v); });
    // Connected after the track bar has its starting value, so building the frame reports no
    // change. Later a value set through follow is reported too, but QSlider signals only when the
    // value differs.
    connect(track, &QSlider::valueChanged, this, [&controls, track](int v) {
        // The bar gives the keyboard focus away at every move.
        track->clearFocus();
        controls.setRetentionDays(v);
    });

    makeLabel("Label640", journal_texts::kRecreationCaption, this)->setGeometry(8, 58, 210, 20);
    struct EditRow {
        const char* name;
        const Property<std::string>* text;
        void (JournalFrameControls::*changed)(const std::string&);
        int x;
        const char* unitName;
        const char* unit;
    };
    const EditRow edits[] = {
        {"Edit_time_ch", &view.hourText, &JournalFrameControls::setHourText, 222, "LabelHour",
         journal_texts::kHourUnit},
        {"Edit_time_min", &view.minuteText, &JournalFrameControls::setMinuteText, 270, "LabelMinute",
         journal_texts::kMinuteUnit},
    };
    for (const auto& row : edits) {
        // The hour field covers 222 to 250 and its unit 253 to 267, just short of the minute field
        // at 270, whose unit ends at 315, before the button at 320.
        auto* edit = new QLineEdit(this);
        edit->setObjectName(row.name);
        edit->setGeometry(row.x, 58, 28, 20);
        // Setting equal text would still move the cursor to the end while the operator types,
        // hence the comparison.
        follow(edit, *row.text, [edit](const std::string& t) {
            const QString text = QString::fromStdString(t);
            if (edit->text() != text)
                edit->setText(text);
        });
        // Only the operator's edits go to core; core's corrections come back through follow.
        // A change core undoes leaves its value as it was, so no notification comes back:
        // the field is set to what core kept.
        connect(edit, &QLineEdit::textEdited, this,
                [&controls, edit, changed = row.changed, text = row.text](const QString& t) {
                    (controls.*changed)(t.toStdString());
                    const QString kept = QString::fromStdString(text->get());
                    if (edit->text() != kept)
                        edit->setText(kept);
                });
        edit->installEventFilter(this);
        (row.changed == &JournalFrameControls::setHourText ? m_hour : m_minute) = edit;
        makeLabel(row.unitName, row.unit, this)->setGeometry(row.x + 31, 58, 14, 20);
    }

    auto* enter = new PanelButton("Panel783", journal_texts::kEnter, this);
    enter->setGeometry(320, 56, 44, 24);
    follow(enter, view.enterButtonFace, [enter](const Rgb& c) { enter->setFace(toQColor(c)); });
    connect(enter, &PanelButton::pressed, this, [&controls] { controls.enterPressed(); });
    connect(enter, &PanelButton::released, this, [&controls] { controls.enterReleased(); });
}

bool JournalFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_hour && watched != m_minute)
        return SettingsFrame::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Typed characters only; editing keys (arrows, Delete) carry no character here.
        const QString text = key->text();
        // Returning true drops the key before the field sees it. Backspace and Enter carry control
        // characters in text(), so acceptsKey decides on them too, while Delete is let through by
        // its key code.
        if (!text.isEmpty() && key->key() != Qt::Key_Delete && !JournalSettings::acceptsKey(text.at(0).unicode()))
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        // Core learns that editing ended, and the event still goes on so that the field handles
        // its own loss of focus.
        if (watched == m_hour)
            m_controls.hourFocusLost();
        else
            m_controls.minuteFocusLost();
    }
    return SettingsFrame::eventFilter(watched, event);
}

} // namespace darvent
