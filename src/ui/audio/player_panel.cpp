#include "ui/audio/player_panel.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "ui/widgets.h"
#include "ui/audio/level_meter_widget.h"

namespace darvent {

namespace {

struct PlayerButton {
    const char* name;
    const char* text;
    const char* tip;
    int x;
    void (PlayerControls::*press)();
};

const PlayerButton kButtons[] = {
    {"SpeedButton1", "\u25B6", "Воспроизвести", 975, &PlayerControls::pressPlay},
    {"SpeedButton3", "\u275A\u275A", "Пауза", 1010, &PlayerControls::pressPauseResume},
    {"SpeedButton2", "\u25A0", "Остановить", 1045, &PlayerControls::pressStop},
};

// The labels under the playlist: each objectName with the player's time it shows, or its
// fixed caption.
struct PlayerLabel {
    const char* name;
    const char* text;
    int x;
    int y;
    int width;
    const Property<std::string> PlayerView::*time = nullptr;
};

const PlayerLabel kLabels[] = {
    // "Текущее время" fills 100 px at the design scale and scaled fonts round up: a tenth
    // more room. "Общее время" is shorter and ends at the page's right edge.
    {"Label583", player_text::kElapsedCaption, 974, 479, 110},
    {"Label584", player_text::kTotalCaption, 1168, 479, 100},
    // Room for "hh:mm:ss", within the page's right edge.
    {"Label581", player_text::kZeroTime, 979, 500, 100, &PlayerView::elapsedTime},
    {"Label582", player_text::kZeroTime, 1169, 500, 100, &PlayerView::totalTime},
};

QLabel* label(const char* name, const QString& text, QWidget* page)
{
    auto* l = new QLabel(text, page);
    l->setObjectName(name);
    return l;
}

} // namespace

PlayerPanel::PlayerPanel(const PlayerView& view, PlayerControls& controls, QWidget* page)
    : QObject(page), m_view(view), m_controls(controls)
{
    setObjectName("PlayerPanel");

    // Playlist panel.
    auto* panel = new QFrame(page);
    panel->setObjectName("Panel749");
    panel->setGeometry(975, 150, 295, 240);
    panel->setStyleSheet("QFrame#Panel749 { background-color: rgb(79,79,79); border: 1px solid black; }");
    auto* caption = label("Label580", player_text::kPlaylistCaption, panel);
    caption->setGeometry(0, 1, 295, 20);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet("color: white; font-family: Arial; font-weight: bold;");
    m_list = new QListWidget(panel);
    m_list->setObjectName("ListBox1");
    m_list->setGeometry(4, 22, 287, 214);
    // Locked during a scenario step: the station's locked grey on a flatter field, so the list
    // does not look as if it took clicks.
    m_list->setStyleSheet("QListWidget { background-color: rgb(77,77,77); color: lime; font-family: Arial; }"
                          "QListWidget::item:selected { background-color: rgb(0,90,0); color: white; }"
                          "QListWidget:disabled { background-color: rgb(58,58,58); color: rgb(160,160,160); }"
                          "QListWidget::item:selected:disabled { background-color: rgb(72,72,72); "
                          "color: rgb(160,160,160); }");
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(m_list);
    m_menu->setObjectName("PopupMenu1");
    for (int i = 0; i < 5; ++i) {
        QAction* action = m_menu->addAction(QString::fromUtf8(kPlaylistMenuTexts[i]));
        action->setObjectName(QString("PopupMenu1Item%1").arg(i + 1));
        connect(action, &QAction::triggered, this, [this, i] { m_controls.menu(static_cast<PlaylistMenuItem>(i)); });
    }
    // A disabled list (during a scenario step) gets no menu request at all.
    connect(m_list, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_list->viewport()->mapToGlobal(at)); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_controls.selectEntry(row); });
    // A press on the entry already highlighted changes no row, yet the operator means that
    // message: after "Добавить файл" the current file is the last one added, not the marked one.
    connect(m_list, &QListWidget::pressed, this, [this](const QModelIndex& at) { m_controls.selectEntry(at.row()); });

    // Transport buttons and the volume.
    for (const PlayerButton& entry : kButtons) {
        auto* button = new QToolButton(page);
        button->setObjectName(entry.name);
        button->setText(QString::fromUtf8(entry.text));
        button->setToolTip(QString::fromUtf8(entry.tip));
        button->setGeometry(entry.x, 400, 30, 30);
        connect(button, &QToolButton::clicked, this, [this, press = entry.press] { (m_controls.*press)(); });
    }
    auto* volumeCaption = label("Label46", player_text::kVolumeCaption, page);
    // As tall as its font's line, between the playlist panel and the track bar.
    volumeCaption->setGeometry(1090, 392, 180, 20);
    volumeCaption->setStyleSheet("color: white; font-family: Arial; background-color: rgb(79,79,79);");
    m_volume = new QSlider(Qt::Horizontal, page);
    m_volume->setObjectName("volume");
    m_volume->setRange(0, kVolumeMax);
    m_volume->setGeometry(1090, 412, 180, 20);
    m_volume->setStyleSheet("QSlider#volume { background-color: rgb(79,79,79); }");
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) { m_controls.setVolumePosition(value); });

    // Times and the level meter.
    for (const PlayerLabel& entry : kLabels) {
        QLabel* l = label(entry.name, QString::fromUtf8(entry.text), page);
        l->move(entry.x, entry.y);
        if (entry.time) {
            QFont font("AdverGothic");
            font.setPixelSize(19);
            l->setFont(font);
            l->setStyleSheet("color: white; background-color: rgb(79,79,79);");
            l->resize(entry.width, 24);
            const Property<std::string>& time = m_view.*entry.time;
            m_subscriptions.push_back(
                time.subscribe([l](const std::string& t) { l->setText(QString::fromStdString(t)); }));
            l->setText(QString::fromStdString(time()));
        } else {
            l->setStyleSheet("color: white; font-family: Arial; background-color: rgb(79,79,79);");
            l->resize(entry.width, 18);
        }
    }
    auto* meter = new LevelMeterWidget(m_view.levelMeter, page);
    meter->move(975, 528);

    m_subscriptions.push_back(m_view.playlistLines.subscribe([this](const auto& lines) { showLines(lines); }));
    m_subscriptions.push_back(
        m_view.playlistMissing.subscribe([this](const std::vector<bool>& missing) { showMissing(missing); }));
    m_subscriptions.push_back(m_view.playlistSelection.subscribe([this](int index) { showSelection(index); }));
    m_subscriptions.push_back(m_view.playlistEnabled.subscribe([this](bool on) { m_list->setEnabled(on); }));
    m_subscriptions.push_back(m_view.volume.subscribe([this](int value) {
        const QSignalBlocker quiet(m_volume);
        m_volume->setValue(value);
    }));
    m_subscriptions.push_back(m_view.volumeEnabled.subscribe([this](bool on) { m_volume->setEnabled(on); }));
    showLines(m_view.playlistLines());
    m_list->setEnabled(m_view.playlistEnabled());
    {
        const QSignalBlocker quiet(m_volume);
        m_volume->setValue(m_view.volume());
    }
    m_volume->setEnabled(m_view.volumeEnabled());
}

void PlayerPanel::showLines(const std::vector<std::string>& lines)
{
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const std::string& line : lines)
        m_list->addItem(QString::fromStdString(line));
    showMissing(m_view.playlistMissing());
    showSelection(m_view.playlistSelection());
}

void PlayerPanel::showMissing(const std::vector<bool>& missing)
{
    // A message whose file is not there stands out from the list's lime, so the operator
    // sees which messages would stay silent.
    for (int row = 0; row < m_list->count(); ++row) {
        const bool gone = static_cast<std::size_t>(row) < missing.size() && missing[static_cast<std::size_t>(row)];
        m_list->item(row)->setData(Qt::ForegroundRole, gone ? QVariant(QBrush(toQColor(colors::kRed))) : QVariant());
    }
}

void PlayerPanel::showSelection(int index)
{
    const QSignalBlocker quiet(m_list);
    m_list->setCurrentRow(index < m_list->count() ? index : -1);
    if (index < 0)
        m_list->clearSelection();
}

} // namespace darvent
