#include "ui/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QPalette>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/help/help_view.h"
#include "ui/widgets.h"

namespace darvent {

namespace {

const char* kStyle = R"(
QMainWindow, QWidget#CentralWidget { background-color: #4f4f4f; }
QWidget { font-family: "DejaVu Sans"; font-size: 9pt; color: white; }
QTabWidget::pane { border: 1px solid #2a2a2a; background-color: #4f4f4f; top: -1px; }
QTabBar::tab { background-color: #3a3a3a; color: #d0d0d0; border: 1px solid #222; padding: 4px 10px;
               margin-right: 1px; }
QTabBar::tab:selected { background-color: #4f4f4f; color: white; border-bottom-color: #4f4f4f; }
QTabBar::tab:hover { background-color: #5a5a5a; }
QWidget#StatusStrip { background-color: #2b2b2b; border-top: 1px solid #111; }
QGroupBox { border: 1px solid #8a8a8a; border-radius: 2px; margin-top: 8px; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: white; }
QComboBox { background-color: #2b2b2b; border: 1px solid #777; padding: 1px 4px; }
QComboBox QAbstractItemView { background-color: #2b2b2b; selection-background-color: #606060; }
QLineEdit { background-color: #2b2b2b; border: 1px solid #777; }
QTextEdit#RichEdit1 { background-color: black; color: #00ffff; font-family: "DejaVu Sans"; font-style: italic;
                      font-size: 12pt; border: 1px solid #777; }
QCheckBox { spacing: 2px; }
QGroupBox QLabel, QGroupBox QComboBox { font-size: 8pt; }
QScrollArea { border: none; background-color: #4f4f4f; }
QProgressBar { background-color: #2b2b2b; border: 1px solid #777; }
QDialog, QMessageBox { background-color: #3c3c3c; }
QPushButton { background-color: #2b2b2b; color: white; border: 1px solid #111; padding: 4px 14px; }
QPushButton:hover { background-color: #5a5a5a; }
QPushButton:pressed { background-color: #6a6a6a; }
QSlider::groove:horizontal { height: 4px; background: #2b2b2b; border: 1px solid #777; }
QSlider::handle:horizontal { width: 10px; margin: -6px 0; background: #c8c8c8; border: 1px solid #222; }
)";

// Pages that draw nothing themselves get the panel background.
void darkBackground(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(79, 79, 79));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QIcon squareIcon(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// ImageList1: green, red, dark blue, yellow squares; any other index shows no image.
QIcon tabImage(int index)
{
    switch (index) {
    case 0:
        return squareIcon(QColor(0, 128, 0));
    case 1:
        return squareIcon(QColor(255, 0, 0));
    case 2:
        return squareIcon(QColor(0, 0, 128));
    case 3:
        return squareIcon(QColor(255, 255, 0));
    default:
        return QIcon();
    }
}

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The overview canvas: device panels on a wiring picture.
class WiringCanvas final : public QWidget {
public:
    explicit WiringCanvas(QWidget* parent) : QWidget(parent) { setFixedSize(1260, 670); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(79, 79, 79));
        p.setPen(QPen(QColor(150, 150, 150), 2));
        // Bus from the consoles to the block rows.
        p.drawLine(60, 41, 60, 21 + 70 * 8 + 20);
        for (int m = 0; m < 9; ++m)
            p.drawLine(60, 41 + 70 * m, 80, 41 + 70 * m);
        p.drawLine(60, 41, 315, 41);
        p.drawLine(315, 40, 315, 20 + 80 * 7 + 20);
        for (int r = 0; r < 8; ++r)
            p.drawLine(315, 40 + 80 * r, 334 + 115 * 7 + 110, 40 + 80 * r);
    }
};

} // namespace

MainWindow::MainWindow(Station& station, QWidget* parent) : QMainWindow(parent), m_station(station)
{
    setObjectName("Form1");
    setStyleSheet(kStyle);
    setWindowTitle(QString::fromStdString(station.shell().caption.get()));
    station.shell().caption.subscribe([this](const std::string& c) { setWindowTitle(QString::fromStdString(c)); });

    auto* central = new QWidget(this);
    central->setObjectName("CentralWidget");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pages = new QTabWidget(central);
    m_pages->setObjectName("PageControl1");
    m_pages->setIconSize(QSize(16, 16));
    m_help = new HelpView(m_pages);
    m_help->setObjectName("TabSheet5");

    QWidget* control = buildControlTab();
    m_pages->addTab(control, "Контроль");
    m_pages->addTab(buildPlainTab("TabSheet2"), "Управление");
    m_pages->addTab(buildPlainTab("TabSheet3"), "Сценарии от DK");
    m_pages->addTab(buildPlainTab("TabSheet6"), "Сценарии от KC (гр. 1-8)");
    m_pages->addTab(buildPlainTab("TabSheet7"), "Сценарии от KC (гр. 9-16)");
    m_pages->addTab(buildPlainTab("TabSheet8"), "Сценарии от ModBus");
    QWidget* settings = buildSettingsTab();
    m_pages->addTab(settings, "Настройка       ");
    m_pages->addTab(m_help, "Помощь       ");
    bindTabImage(station.shell().tabSheet1Image, control);
    bindTabImage(station.shell().tabSheet4Image, settings);

    layout->addWidget(m_pages, 1);
    layout->addWidget(buildStatusStrip());
    setCentralWidget(central);
    move(0, 0);
    resize(1280, 800);

    station.shell().windowScale.subscribe([this](double scale) {
        resize(static_cast<int>(width() * scale), static_cast<int>(height() * scale));
    });
    station.shell().maximized.subscribe([this](bool maximized) {
        if (maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
    });
}

void MainWindow::bindTabImage(Property<int>& image, QWidget* page)
{
    auto apply = [this, page](int index) {
        const int tab = m_pages->indexOf(page);
        if (tab >= 0)
            m_pages->setTabIcon(tab, tabImage(index));
    };
    apply(image.get());
    image.subscribe(apply);
}

QWidget* MainWindow::buildPlainTab(const QString& name)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    darkBackground(page);
    return page;
}

QWidget* MainWindow::buildControlTab()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName("TabSheet1");
    scroll->setWidgetResizable(false);
    auto* canvas = new WiringCanvas(scroll);
    canvas->setObjectName("ControlCanvas");
    auto addDevice = [canvas](const QString& panelName, const QString& caption, const QString& checkName, int x,
                              int y) {
        auto* panel = new QLabel(caption, canvas);
        panel->setObjectName(panelName);
        panel->setAlignment(Qt::AlignCenter);
        panel->setGeometry(x, y, 110, 40);
        panel->setStyleSheet(QString("QLabel#%1 { background-color: #808080; color: white; font-weight: bold;"
                                     " border: 1px solid #202020; }")
                                 .arg(panelName));
        auto* check = new QCheckBox(panel);
        check->setObjectName(checkName);
        check->move(2, 2);
    };
    for (int n = 1; n <= 64; ++n) {
        const int r = (n - 1) / 8;
        const int c = (n - 1) % 8;
        addDevice(QString("Panel%1").arg(n), QString("ZB%1").arg(n), QString("CheckBox%1").arg(n), 334 + 115 * c,
                  20 + 80 * r);
    }
    for (int m = 1; m <= 9; ++m)
        addDevice(QString("Panel%1").arg(143 + m), QString("VL/DK%1").arg(m), QString("CheckBox%1").arg(64 + m), 80,
                  21 + 70 * (m - 1));
    scroll->setWidget(canvas);
    return scroll;
}

QWidget* MainWindow::buildSettingsTab()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName("TabSheet4");
    auto* page = new QWidget;
    page->setObjectName("Image1");
    page->setFixedSize(1270, 650);
    darkBackground(page);
    darkBackground(scroll->viewport());
    ControllerLink& link = m_station.link();
    LinkView& view = link.view();

    // Top row of commands.
    auto* startStop = new PanelButton("StartStopScen", "Запустить сценарий", page);
    startStop->setGeometry(345, 4, 170, 30);
    auto* pause = new PanelButton("PauseScen", "Приостановить сценарий", page);
    pause->setGeometry(520, 4, 170, 30);
    pause->hide();
    auto* load = new PanelButton("Panel773", "Загрузить настройки", page);
    load->setGeometry(940, 4, 150, 30);
    auto* save = new PanelButton("Panel774", "Сохранить настройки", page);
    save->setGeometry(1095, 4, 150, 30);

    // Left column, framed groups from top to bottom.
    auto* top = new QGroupBox(page);
    top->setObjectName("GroupTop");
    top->setGeometry(4, 1, 330, 86);
    auto* source = new QComboBox(top);
    source->setObjectName("SourceOpov");
    source->addItem("откл");
    for (int i = 1; i <= 9; ++i)
        source->addItem(QString("DK-5230 адр. %1").arg(i));
    source->setCurrentIndex(-1);
    source->setStyleSheet("color: red;");
    source->setGeometry(8, 10, 150, 22);
    makeLabel("LabelSourceOpov", "-- Блок активации", top)->setGeometry(165, 10, 160, 22);
    auto* address = new QComboBox(top);
    address->setObjectName("SetAddressKC5120");
    for (int i = 1; i <= 9; ++i)
        address->addItem(QString("Адрес KC-5120 = %1").arg(i));
    address->setStyleSheet("color: lime;");
    address->setGeometry(8, 34, 150, 22);
    makeLabel("LabelAddressKC5120", "-- Адрес управления", top)->setGeometry(165, 34, 160, 22);
    auto* priority = new QComboBox(top);
    priority->setObjectName("SetPriorityScenaryi");
    for (const char* item : {"DK->KC->MB", "DK->MB->KC", "KC->DK->MB", "KC->MB->DK", "MB->DK->KC", "MB->KC->DK"})
        priority->addItem(item);
    priority->setStyleSheet("color: lime;");
    priority->setGeometry(8, 58, 150, 22);
    makeLabel("LabelPriority", "-- Приоритет управл. сценар.", top)->setGeometry(162, 58, 166, 22);

    address->setCurrentIndex(view.setAddressKC5120.get());
    view.setAddressKC5120.subscribe([address](int index) {
        if (address->currentIndex() != index)
            address->setCurrentIndex(index);
    });
    connect(address, &QComboBox::activated, this, [&link, address](int index) {
        // The choice takes the keyboard focus away: no control keeps it.
        address->clearFocus();
        link.selectControllerAddress(index);
    });

    auto* kc = new QGroupBox("Статус управления KC-5120", page);
    kc->setObjectName("GroupKC5120");
    kc->setGeometry(4, 87, 330, 150);
    auto* reset = new PanelButton("Panel771", "Перезагрузка управления", kc);
    reset->setGeometry(8, 20, 176, 30);
    reset->setFace(toQColor(view.panel771.get()));
    view.panel771.subscribe([target = QPointer<PanelButton>(reset)](const Rgb& c) {
        if (target)
            target->setFace(toQColor(c));
    });
    connect(reset, &PanelButton::pressed, this, [&link, reset] {
        reset->clearFocus();
        link.resetPressed();
    });
    connect(reset, &PanelButton::released, this, [&link] { link.resetReleased(); });
    struct LampRow {
        const char* name;
        const char* caption;
        Property<Rgb>* color;
        int x;
        int y;
    };
    const LampRow lamps[] = {
        {"ind_reset_sistem_zb", "Сброс управления", &view.indResetSistemZb, 192, 18},
        {"ind_set_drive", "Востановление упр.", &view.indSetDrive, 192, 36},
        {"IndKont3", "Принята кодограмма от KC-5120", &view.indKont3, 8, 58},
        {"IndKont4", "Передана кодограмма в KC-5120", &view.indKont4, 8, 78},
        {"IndKont5", "Подтверждение приема от KC-5120", &view.indKont5, 8, 98},
        {"IndKont6", "Повтор передачи кодограммы в KC-5120", &view.indKont6, 8, 118},
    };
    for (const auto& row : lamps) {
        auto* lamp = new Lamp(row.name, kc);
        lamp->move(row.x, row.y + 2);
        bindLamp(*row.color, lamp);
        makeLabel(QString(row.name) + "_caption", row.caption, kc)->setGeometry(row.x + 16, row.y, 322 - row.x - 16, 16);
    }

    auto* mb = new QGroupBox("Статус управления ModBus", page);
    mb->setObjectName("GroupModBus");
    mb->setGeometry(4, 238, 330, 80);
    auto* baud = new QComboBox(mb);
    baud->setObjectName("SetBaudeRate");
    for (const char* item : {"4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200"})
        baud->addItem(item);
    baud->setCurrentIndex(1);
    baud->setGeometry(8, 18, 90, 22);
    makeLabel("LabelBaud", "-- Скорость обмена", mb)->setGeometry(104, 18, 130, 22);
    auto* mbAddress = new QLineEdit("02", mb);
    mbAddress->setObjectName("Edit_adr_ModBus");
    mbAddress->setGeometry(8, 46, 40, 22);
    makeLabel("LabelModBusAddress", "-- Адрес прибора", mb)->setGeometry(54, 46, 110, 22);
    makeLabel("LabelParity", "Нет контроля четности", mb)->setGeometry(180, 46, 150, 16);
    makeLabel("LabelStopBits", "1 стоп бит", mb)->setGeometry(180, 60, 150, 16);

    auto addTrack = [page](const char* frameName, const QRect& frame, const char* labelName, const QString& label,
                           const char* trackName, int min, int max, int value) {
        auto* box = new QGroupBox(page);
        box->setObjectName(frameName);
        box->setGeometry(frame);
        makeLabel(labelName, label, box)->setGeometry(8, 8, 315, 18);
        auto* track = new QSlider(Qt::Horizontal, box);
        track->setObjectName(trackName);
        track->setRange(min, max);
        track->setValue(value);
        track->setGeometry(36, 28, 255, 20);
        makeLabel(QString(trackName) + "_min", "min", box)->setGeometry(8, 28, 28, 18);
        makeLabel(QString(trackName) + "_max", "max", box)->setGeometry(296, 28, 30, 18);
        return box;
    };
    addTrack("GroupTransparency", QRect(4, 320, 330, 55), "Label641", "Прозрачность окна состояния блока ZB",
             "Transparent_form2", 0, 100, 0);
    QGroupBox* timing = addTrack("GroupPauseDelay", QRect(4, 376, 330, 108), "Label652",
                                 "Пауза между повторами сообщ. =", "SetPauseMessage", 1, 10, 1);
    makeLabel("Label653", "Задержка воспроизведения сообщ. =", timing)->setGeometry(8, 56, 315, 18);
    auto* delay = new QSlider(Qt::Horizontal, timing);
    delay->setObjectName("SetDelayPlay");
    delay->setRange(1, 10);
    delay->setValue(2);
    delay->setGeometry(36, 76, 255, 20);
    QGroupBox* journal = addTrack("GroupJournal", QRect(4, 485, 330, 101), "Label1",
                                  "Время хранения записей журнала, в днях = 30", "SetTimeDeleteLogs", 1, 90, 30);
    makeLabel("LabelRecreate", "Время пересоздания журнала:", journal)->setGeometry(8, 58, 180, 20);
    auto* hour = new QLineEdit("00", journal);
    hour->setObjectName("Edit_time_ch");
    hour->setGeometry(190, 58, 28, 20);
    makeLabel("LabelHour", "ч", journal)->setGeometry(221, 58, 10, 20);
    auto* minute = new QLineEdit("00", journal);
    minute->setObjectName("Edit_time_min");
    minute->setGeometry(234, 58, 28, 20);
    makeLabel("LabelMinute", "м", journal)->setGeometry(265, 58, 12, 20);
    auto* enter = new PanelButton("Panel783", "Ввод", journal);
    enter->setGeometry(280, 56, 44, 24);

    auto* precision = new QGroupBox(page);
    precision->setObjectName("GroupPrecision");
    precision->setGeometry(4, 587, 330, 26);
    auto* label589 = makeLabel("Label589", "", precision);
    label589->setGeometry(8, 4, 315, 18);
    auto show589 = [label589](const std::string& t) { label589->setText(QString::fromStdString(t)); };
    show589(m_station.shell().label589.get());
    m_station.shell().label589.subscribe(show589);

    // Right of the column: the event journal view.
    auto* journalFrame = new QGroupBox(page);
    journalFrame->setObjectName("GroupJournalView");
    journalFrame->setGeometry(340, 40, 920, 573);
    makeLabel("Label928", "Журнал событий", journalFrame)->setGeometry(10, 6, 300, 18);
    auto* richEdit = new QTextEdit(journalFrame);
    richEdit->setObjectName("RichEdit1");
    richEdit->setReadOnly(true);
    richEdit->setGeometry(8, 28, 904, 537);

    auto* fileName = makeLabel("NameFileScript", "Имя файла настроек: ...", page);
    fileName->setGeometry(4, 620, 1260, 22);
    fileName->setStyleSheet("color: lime;");
    auto* alphabet = makeLabel("Label671", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", page);
    alphabet->hide();

    scroll->setWidget(page);
    return scroll;
}

QWidget* MainWindow::buildStatusStrip()
{
    auto* strip = new QWidget;
    strip->setObjectName("StatusStrip");
    strip->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(16);
    LinkView& view = m_station.link().view();
    ShellView& shell = m_station.shell();

    auto* label586 = makeLabel("Label586", "", strip);
    bindCaption(view.label586, label586);
    auto* label938 = makeLabel("Label938", "", strip);
    bindCaption(view.label938, label938);
    auto* label590 = makeLabel("Label590", "", strip);
    label590->setMinimumWidth(240);
    bindCaption(view.label590, label590);
    auto* fault = makeLabel("MessageErrorZB", "", strip);
    bindCaption(shell.messageErrorZB, fault);
    auto* label591 = makeLabel("Label591", "", strip);
    bindCaption(shell.label591, label591);
    auto* gauge = new QProgressBar(strip);
    gauge->setObjectName("Gauge1");
    gauge->setFixedWidth(120);
    gauge->setVisible(shell.gauge1Visible.get());
    shell.gauge1Visible.subscribe([target = QPointer<QProgressBar>(gauge)](bool v) {
        if (target)
            target->setVisible(v);
    });
    row->addWidget(label586);
    row->addWidget(label938);
    row->addWidget(label590);
    row->addWidget(fault);
    row->addWidget(label591);
    row->addWidget(gauge);
    row->addStretch(1);
    for (auto [name, caption, color] : {std::tuple{"IndTxD", "TxD", &view.indTxD}, std::tuple{"IndRxD", "RxD", &view.indRxD}}) {
        auto* lamp = new Lamp(name, strip);
        bindLamp(*color, lamp);
        row->addWidget(lamp);
        row->addWidget(makeLabel(QString(name) + "_caption", caption, strip));
    }
    return strip;
}

void MainWindow::showHelp(const HelpLocator& locator)
{
    m_help->showHelp(locator);
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        const QScreen* s = screen();
        m_station.activate(s ? s->geometry().width() : 0);
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        m_station.close();
    }
    event->accept();
    emit closed();
}

} // namespace darvent
