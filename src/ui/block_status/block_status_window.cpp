/*
 * Builds the block status dialog and ties its parts to the properties of a BlockStatusView: the
 * lamps through bindLamp, the display, button picture, legend, title and opacity through follow.
 * Control runs the other way through StateControls. A click on the legend button only calls
 * toggleLegend; the legend and the arrow change when their view properties do. The constructor
 * does all the wiring, and runModal then shows the window until it is closed, which is reported
 * through blockStatusClosed.
 */
#include "ui/block_status/block_status_window.h"

#include "core/common/build_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/subscriptions.h"
#include "ui/widgets.h"
#include "ui/window_fit.h"

namespace darvent {

namespace {

constexpr int kLampSize = 18;

// The line checker lamps, line 1 first.
constexpr const char* kLineLampNames[kZoneCount] = {"Shape19", "Shape18", "Shape17", "Shape16",
                                                    "Shape15", "Shape14", "Shape13", "Shape12"};

// The display's rule names the window as well as the label: the window's rule for all its
// labels is the more specific otherwise, and would draw the code small and white.
const char* kStyle = R"(
QDialog#Form2 { background-color: #2f2f2f; }
QDialog#Form2 QLabel { color: white; font-size: 9pt; }
QDialog#Form2 QGroupBox { border: 1px solid #8a8a8a; margin-top: 10px; padding: 8px 6px 4px 6px; color: white;
                          font-weight: bold; }
QDialog#Form2 QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }
QDialog#Form2 QLabel#Panel70 { background-color: rgb(105, 105, 105); color: rgb(0, 255, 0); border: 2px inset #1e1e1e;
                 font-family: "DejaVu Sans Mono"; font-size: 30pt; font-weight: bold; }
QPushButton#Bt_status { background-color: #3a3a3a; border: 1px solid #1e1e1e; padding: 2px; }
QPushButton#Bt_status:hover { background-color: #4a4a4a; }
QTextEdit#RichEdit1 { background-color: black; color: #00ffff; font-style: italic; font-size: 11pt;
                      border: 1px solid #777; }
)";

// The colour comes from the property bound here, so callers place the lamp and never set its
// colour themselves.
Lamp* makeLamp(const char* name, const Property<Rgb>& color, QWidget* parent)
{
    auto* lamp = new Lamp(name, parent);
    lamp->setFixedSize(kLampSize, kLampSize);
    bindLamp(color, lamp);
    return lamp;
}

// A captioned lamp: the caption above, the lamp centred under it.
QWidget* lampColumn(const QString& caption, Lamp* lamp, QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(3);
    auto* label = new QLabel(caption, column);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    // Adding the lamp to this layout makes it a child of the column, whatever parent it was
    // created with.
    layout->addWidget(lamp, 0, Qt::AlignHCenter);
    return column;
}

} // namespace

// The controls are kept by reference and called as late as the closing of the window, so they must
// outlive it.
BlockStatusWindow::BlockStatusWindow(const BlockStatusView& view, StateControls& controls, QWidget* parent)
    : QDialog(parent), m_controls(controls)
{
    // The selectors in kStyle name this object and several of its children, so renaming one here
    // without the style sheet loses its look.
    setObjectName("Form2");
    setModal(true);
    setStyleSheet(kStyle);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* root = new QVBoxLayout(this);
    // With a fixed size constraint the operator cannot resize the window, and it shrinks or grows
    // when the legend is hidden or shown.
    root->setSizeConstraint(QLayout::SetFixedSize); // the window follows its content
    root->setContentsMargins(12, 10, 12, 12);
    root->setSpacing(10);

    // Top row: bus and battery lamps, the display, the legend button.
    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(lampColumn("RS-485", makeLamp("Shape11", view.rs485Lamp, this), this));
    top->addWidget(lampColumn("Battery", makeLamp("Shape10", view.batteryLamp, this), this));
    top->addStretch(1);
    auto* displayColumn = new QVBoxLayout;
    displayColumn->setSpacing(2);
    auto* displayLabel = new QLabel("DISPLAY", this);
    displayLabel->setAlignment(Qt::AlignCenter);
    auto* display = new QLabel(this);
    display->setObjectName("Panel70");
    // Shows the code literally; by default a QLabel would interpret text that looks like markup.
    display->setTextFormat(Qt::PlainText);
    display->setAlignment(Qt::AlignCenter);
    display->setFixedSize(150, 62);
    follow(display, view.displayCode, [display](const std::string& t) { display->setText(QString::fromStdString(t)); });
    displayColumn->addWidget(displayLabel);
    displayColumn->addWidget(display);
    top->addLayout(displayColumn);
    top->addStretch(1);
    m_btStatus = new QPushButton(this);
    m_btStatus->setObjectName("Bt_status");
    m_btStatus->setFixedSize(44, 30);
    m_btStatus->setIconSize(QSize(32, 20));
    // Neither Tab nor a click moves the keyboard focus to the button.
    m_btStatus->setFocusPolicy(Qt::NoFocus);
    connect(m_btStatus, &QPushButton::clicked, this, [this] { m_controls.toggleLegend(); });
    // The callback reaches the button through the member, so m_btStatus has to be set before this.
    follow(m_btStatus, view.legendButtonPicture, [this](const std::string& path) { showPicture(path); });
    top->addWidget(m_btStatus, 0, Qt::AlignTop);
    root->addLayout(top);

    // SPEAKER: SP1 ... SP8 and ALL.
    auto* speaker = new QGroupBox("SPEAKER", this);
    speaker->setObjectName("GroupSpeaker");
    auto* speakerRow = new QHBoxLayout(speaker);
    speakerRow->setSpacing(14);
    for (int k = 1; k <= kZoneCount; ++k) {
        // Names and captions count from 1, the view's array from 0: k = 1 gives "Shape1", "SP1"
        // and speakers[0].
        const QString name = QString("Shape%1").arg(k);
        // The character pointer made from name is valid only until this statement ends.
        speakerRow->addWidget(lampColumn(
            QString("SP%1").arg(k), makeLamp(name.toLatin1().constData(), view.speakers[k - 1], speaker), speaker));
    }
    speakerRow->addSpacing(16);
    speakerRow->addWidget(lampColumn("ALL", makeLamp("Shape9", view.allSpeakersLamp, speaker), speaker));
    root->addWidget(speaker);

    // LINE CHECKER: loudspeaker lines 1 ... 8.
    auto* lines = new QGroupBox("LINE CHECKER", this);
    lines->setObjectName("GroupLineChecker");
    auto* linesRow = new QHBoxLayout(lines);
    linesRow->setSpacing(14);
    for (int i = 1; i <= kZoneCount; ++i)
        linesRow->addWidget(
            lampColumn(QString::number(i), makeLamp(kLineLampNames[i - 1], view.lines[i - 1], lines), lines));
    linesRow->addStretch(1);
    root->addWidget(lines);

    // The legend, shown and hidden by Bt_status.
    m_legend = new QTextEdit(this);
    m_legend->setObjectName("RichEdit1");
    m_legend->setReadOnly(true);
    // Pasted or dropped rich text is refused; the legend itself is set as plain text, one array
    // entry to a line.
    m_legend->setAcceptRichText(false);
    QStringList legend;
    for (const char* line : block_status_text::kLegend)
        legend << QString::fromUtf8(line);
    m_legend->setPlainText(legend.join('\n'));
    m_legend->setFixedSize(760, 104);
    follow(m_legend, view.legendVisible, [this](bool visible) { m_legend->setVisible(visible); });
    root->addWidget(m_legend);

    follow(this, view.title, [this](const std::string& t) { setWindowTitle(QString::fromStdString(t)); });
    // The view counts opacity from 0 to 255 and Qt from 0.0 to 1.0, so 51 becomes 0.2. Dividing by
    // an integer 255 would give 0 for everything below 255.
    follow(this, view.opacity, [this](int opacity) { setWindowOpacity(opacity / 255.0); });

    new WindowScaler(this);

    // However the window goes (close box, Escape, the program), the refresh stops.
    connect(this, &QDialog::finished, this, [this] { m_controls.blockStatusClosed(); });
}

// Blocks in a nested event loop until the dialog closes. The finished handler has run by the time
// this returns, and the dialog's result is not used.
void BlockStatusWindow::runModal() { exec(); }

// Returns the first match in the order of the folders, so a picture in the current directory wins
// over one beside the program or in the data folder. An empty result means that none has it.
QString BlockStatusWindow::locatePicture(const QString& relativePath)
{
    // The station folder, beside the program (a build), the installed data folder.
    const QString program = QCoreApplication::applicationDirPath();
    // cleanPath resolves any ".." in the joined path as text: "/opt/bin/../share" becomes
    // "/opt/share".
    const QStringList folders{QDir::currentPath(), program,
                              QDir::cleanPath(program + '/' + QString::fromUtf8(build_info::kDataFromProgram))};
    for (const QString& folder : folders) {
        // QDir::filePath returns an absolute path unchanged, so such a path is tested as it
        // stands, whatever the folder.
        const QString path = QDir(folder).filePath(relativePath);
        // Only a regular file counts; a folder of that name is passed over and the search goes on.
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

void BlockStatusWindow::showPicture(const std::string& relativePath)
{
    // A missing or unreadable picture leaves the button with a drawn arrow of text.
    const QString path = locatePicture(QString::fromStdString(relativePath));
    // QPixmap is also null when the file exists but cannot be decoded, so one test below covers
    // both failures.
    const QPixmap picture = path.isEmpty() ? QPixmap() : QPixmap(path);
    if (picture.isNull()) {
        // Each branch clears what the other one sets; otherwise an old icon would stay beside the
        // new arrow, or an old arrow beside the icon.
        m_btStatus->setIcon(QIcon());
        // Any path other than kPictureUp gets the down arrow.
        m_btStatus->setText(relativePath == block_status_text::kPictureUp ? QString::fromUtf8("▲")
                                                                          : QString::fromUtf8("▼"));
        return;
    }
    m_btStatus->setText(QString());
    m_btStatus->setIcon(QIcon(picture));
}

} // namespace darvent
