/*
 * Builds the settings page at fixed coordinates and puts it into the scroll area. The command
 * buttons come first, then a table of rectangles and factories yields the frames, each given its
 * own part of the station's views and controls. Last, the file name and the load and save buttons
 * are tied to the settings file model, if there is one. The handlers keep a plain pointer to that
 * model, so it must outlive the tab.
 */
#include "ui/settings/settings_tab.h"

#include <functional>

#include <QLabel>

#include "ui/page_scaler.h"
#include "ui/scenario/scenario_run_buttons.h"
#include "ui/settings/controller_frame.h"
#include "ui/settings/journal_frame.h"
#include "ui/settings/journal_view_frame.h"
#include "ui/settings/modbus_frame.h"
#include "ui/settings/player_timing_frame.h"
#include "ui/settings/precision_frame.h"
#include "ui/settings/sound_output_frame.h"
#include "ui/settings/source_frame.h"
#include "ui/settings/transparency_frame.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

SettingsTab::SettingsTab(const StationViews& views, QWidget* parent) : QScrollArea(parent)
{
    setObjectName("TabSheet4");
    // The page fills the tab exactly at the page factor: no frame to make room for.
    setFrameShape(QFrame::NoFrame);
    // The page has no parent until setWidget at the end hands it to the scroll area, which owns it
    // from then on.
    auto* page = new QWidget;
    page->setObjectName("Image1");
    page->setFixedSize(1270, 650);
    new PageScaler(page);
    darkBackground(page);
    darkBackground(viewport());

    // Top row of commands: the scenario run, then the settings file.
    new ScenarioRunButtons(views.scenarios.view, views.scenarios.operations, page);
    auto* load = new PanelButton("Panel773", "Загрузить настройки", page);
    load->setGeometry(940, 4, 150, 30);
    auto* save = new PanelButton("Panel774", "Сохранить настройки", page);
    save->setGeometry(1095, 4, 150, 30);

    // The frames from top to bottom of the left column, then the journal view.
    struct Placement {
        QRect geometry;
        // Takes the parent page and returns the new frame, so that construction waits for the loop
        // below and the table can hold frames whose constructors differ.
        std::function<QWidget*(QWidget*)> make;
    };
    const int column = SettingsFrame::kColumnWidth;
    // Rectangles are in page units and must not overlap: the first frame ends at 1 + 86 = 87,
    // where the next begins. The left column ends at 587 + 26 = 613, level with the journal view
    // at 40 + 573. A frame that grows in height means moving the ones under it.
    const Placement frames[] = {
        {QRect(4, 1, column, 86),
         [&](QWidget* p) {
             return new SourceFrame(views.link, views.linkControls, p, &views.scenarios.view,
                                    &views.scenarios.operations);
         }},
        {QRect(4, 87, column, 150), [&](QWidget* p) { return new ControllerFrame(views.link, views.linkControls, p); }},
        {QRect(4, 238, column, 80), [&](QWidget* p) { return new ModbusFrame(views.modbusSettings, p); }},
        {QRect(4, 320, column, 55),
         [&](QWidget* p) { return new TransparencyFrame(views.state.blockStatus, views.state.controls, p); }},
        {QRect(4, 376, column, 108),
         [&](QWidget* p) { return new PlayerTimingFrame(views.player, views.playerControls, p); }},
        {QRect(4, 485, column, 101),
         [&](QWidget* p) { return new JournalFrame(views.journalFrame, views.journalControls, p); }},
        {QRect(4, 587, column, 26), [&](QWidget* p) { return new PrecisionFrame(views.shell, p); }},
        {QRect(SettingsFrame::kJournalViewLeft, 40, SettingsFrame::kJournalViewWidth, 573),
         [&](QWidget* p) { return new JournalViewFrame(views.journalView, p, views.journalArchive); }},
        // The sound output at the foot of the page, right of the settings file's name.
        {QRect(1266 - SoundOutputFrame::kWidth, 616, SoundOutputFrame::kWidth, SoundOutputFrame::kHeight),
         [&](QWidget* p) { return new SoundOutputFrame(views.soundOutput, views.soundOutputControls, p); }},
    };
    // Frames are created in table order, which also gives Qt's default Tab order between them. The
    // factories capture the views by reference and are called only here, while the constructor
    // runs.
    for (const auto& frame : frames)
        frame.make(page)->setGeometry(frame.geometry);

    auto* fileName = makeLabel("NameFileScript", "Имя файла настроек: ...", page);
    // The label stops 6 units short of the sound output frame, so a long file name cannot run
    // under it.
    fileName->setGeometry(4, 620, 1266 - SoundOutputFrame::kWidth - 4 - 6, 22);
    setTextColor(fileName, QColor(0, 255, 0));
    // Without a settings file model the buttons stay on the page but do nothing, and the label
    // keeps its placeholder text.
    if (SettingsTabModel* file = views.settingsFile) {
        follow(fileName, file->settingsFileNameText,
               [fileName](const std::string& text) { fileName->setText(QString::fromStdString(text)); });
        follow(load, file->loadButtonFace, [load](const Rgb& c) { load->setFace(toQColor(c)); });
        follow(save, file->saveButtonFace, [save](const Rgb& c) { save->setFace(toQColor(c)); });
        // Loading and saving are reported on press, not on release.
        connect(load, &PanelButton::pressed, this, [file] { file->loadPressed(); });
        connect(save, &PanelButton::pressed, this, [file] { file->savePressed(); });
        // Both buttons share one release call, so the model is not told which of them was let go.
        connect(load, &PanelButton::released, this, [file] { file->fileButtonReleased(); });
        connect(save, &PanelButton::released, this, [file] { file->fileButtonReleased(); });
    }
    auto* alphabet = makeLabel("Label671", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", page);
    alphabet->hide();

    setWidget(page);
}

} // namespace darvent
