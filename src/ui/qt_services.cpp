#include "ui/qt_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

#include "ui/page_scaler.h"
#include "ui/window_fit.h"

#include <cstdio>
#include <functional>
#include <utility>

namespace darvent {

std::string localeDecimalSeparator() { return QLocale().decimalPoint().toStdString(); }

namespace {

QMessageBox::Icon toQt(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Information:
        return QMessageBox::Information;
    case DialogIcon::Warning:
        return QMessageBox::Warning;
    case DialogIcon::Error:
        return QMessageBox::Critical;
    case DialogIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Room a title bar takes beside its title: the window's icon and its buttons.
constexpr int kTitleBarControls = 160;

// Qt sizes a box to its text and buttons, and a short text ("Файл не существует") left the
// window manager room for "DAR… 000" of the title. The box is made as wide as its title set
// in a title bar's type (larger and bold) with the bar's controls beside it.
void fitTitle(QMessageBox* box)
{
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid)
        return;
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(QFontInfo(titleFont).pointSizeF() * 1.25);
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + kTitleBarControls;
    const QMargins margins = grid->contentsMargins();
    grid->addItem(
        new QSpacerItem(wanted - margins.left() - margins.right(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
        grid->rowCount(), 0, 1, grid->columnCount());
}

QMessageBox* makeBox(QWidget* parent, const std::string& text, DialogIcon icon, QMessageBox::StandardButtons buttons)
{
    auto* box =
        new QMessageBox(toQt(icon), QStringLiteral("DARVENT 5000"), QString::fromStdString(text), buttons, parent);
    box->setObjectName("StationMessageBox");
    // A box reads at the size the pages are drawn at: on a large screen the page factor's text,
    // not the desktop's small default beside it.
    box->setFont(PageScaler::scaledFont(QApplication::font(), PageFactor::value()));
    fitTitle(box);
    return box;
}

// Runs a box or dialog that waits for the operator, on top of whatever window is in front.
int runOnTop(QDialog* dialog)
{
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->raise();
        dialog->activateWindow();
    });
    return dialog->exec();
}

// Hears of the owner window's activation: boxes asked for before it was on screen wait for
// it, so they come up on top of it, after the station's own start-up steps of that moment.
class OwnerWatch final : public QObject {
public:
    explicit OwnerWatch(std::function<void()> activated) : m_activated(std::move(activated)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            QTimer::singleShot(0, this, [this] { m_activated(); });
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_activated;
};

} // namespace

QtDialogs::QtDialogs() : m_ownerWatch(std::make_unique<OwnerWatch>([this] { showWaitingBoxes(); })) {}

QtDialogs::~QtDialogs()
{
    // Boxes the operator never got to see (the program ended before its window came up).
    for (const WaitingBox& box : m_waiting)
        std::fprintf(stderr, "darvent-station: %s\n", box.text.c_str());
}

void QtDialogs::setOwnerWindow(QWidget* owner)
{
    if (m_owner)
        m_owner->removeEventFilter(m_ownerWatch.get());
    m_owner = owner;
    if (!owner)
        return;
    owner->installEventFilter(m_ownerWatch.get());
    if (owner->isVisible() && owner->isActiveWindow())
        QTimer::singleShot(0, m_ownerWatch.get(), [this] { showWaitingBoxes(); });
}

void QtDialogs::showInforming(const WaitingBox& waiting, QWidget* owner)
{
    QMessageBox* box = makeBox(owner, waiting.text, waiting.icon, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(owner ? Qt::WindowModal : Qt::NonModal);
    box->show();
    box->raise();
    box->activateWindow();
}

void QtDialogs::showWaitingBoxes()
{
    if (!m_owner || !m_owner->isVisible())
        return;
    const std::vector<WaitingBox> waiting = std::exchange(m_waiting, {});
    for (const WaitingBox& box : waiting)
        showInforming(box, m_owner);
}

QWidget* QtDialogs::parentForWaitingBox() const
{
    // A box that waits runs inside any modal window's own wait, so it may stand on it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (m_owner && m_owner->isVisible())
        return m_owner;
    return QApplication::activeWindow();
}

void QtDialogs::inform(const std::string& text, DialogIcon icon)
{
    // Never a nested event loop here: this may be called from a timer handler.
    if (!m_owner || !m_owner->isVisible()) {
        m_waiting.push_back(WaitingBox{text, icon});
        return;
    }
    showWaitingBoxes(); // earlier ones first
    showInforming(WaitingBox{text, icon}, m_owner);
}

void QtDialogs::informAndWait(const std::string& text, DialogIcon icon)
{
    // A box that waits before the window is up ends the start ("Порты ненастроены", audio):
    // what waited for the window is shown with it rather than never.
    if (!m_owner || !m_owner->isVisible()) {
        for (const WaitingBox& box : std::exchange(m_waiting, {}))
            showInforming(box, nullptr);
    }
    QMessageBox* box = makeBox(parentForWaitingBox(), text, icon, QMessageBox::Ok);
    runOnTop(box);
    delete box;
}

Answer QtDialogs::askYesNo(const std::string& text, DialogIcon icon)
{
    QMessageBox* box = makeBox(parentForWaitingBox(), text, icon, QMessageBox::Yes | QMessageBox::No);
    const int result = runOnTop(box);
    delete box;
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

FailedSaveAnswer QtDialogs::askAfterFailedSave(const std::string& text, DialogIcon icon)
{
    QMessageBox* box = makeBox(parentForWaitingBox(), text, icon, QMessageBox::NoButton);
    QPushButton* retry = box->addButton(QStringLiteral("Повторить"), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(QStringLiteral("Закрыть без сохранения"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    retry->setObjectName("FailedSaveRetry");
    discard->setObjectName("FailedSaveDiscard");
    cancel->setObjectName("FailedSaveCancel");
    // Enter tries again; Escape and the title bar's cross keep the window open, so nothing is
    // lost by a key pressed in haste.
    box->setDefaultButton(retry);
    box->setEscapeButton(cancel);
    runOnTop(box);
    const QAbstractButton* clicked = box->clickedButton();
    const FailedSaveAnswer answer = clicked == retry     ? FailedSaveAnswer::Retry
                                    : clicked == discard ? FailedSaveAnswer::CloseWithoutSaving
                                                         : FailedSaveAnswer::Cancel;
    delete box;
    return answer;
}

std::optional<std::string> QtDialogs::chooseOpenFile(const std::string& title, const std::string& filter)
{
    QFileDialog dialog(parentForWaitingBox(), QString::fromStdString(title), QString(), QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepareFileDialog(dialog);
    if (runOnTop(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> QtDialogs::chooseSaveFile(const std::string& title, const std::string& filter,
                                                     const std::string& defaultSuffix)
{
    QFileDialog dialog(parentForWaitingBox(), QString::fromStdString(title), QString(), QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
    prepareFileDialog(dialog);
    if (runOnTop(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

} // namespace darvent
