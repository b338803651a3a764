#include "ui/qt_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>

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

QMessageBox* makeBox(QWidget* parent, const std::string& text, DialogIcon icon, QMessageBox::StandardButtons buttons)
{
    auto* box =
        new QMessageBox(toQt(icon), QStringLiteral("DARVENT 5000"), QString::fromStdString(text), buttons, parent);
    box->setObjectName("StationMessageBox");
    return box;
}

} // namespace

void QtDialogs::inform(const std::string& text, DialogIcon icon)
{
    // Never a nested event loop here: this may be called from a timer handler.
    QMessageBox* box = makeBox(m_owner, text, icon, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(m_owner ? Qt::WindowModal : Qt::NonModal);
    box->show();
}

void QtDialogs::informAndWait(const std::string& text, DialogIcon icon)
{
    QMessageBox* box = makeBox(m_owner, text, icon, QMessageBox::Ok);
    box->exec();
    delete box;
}

Answer QtDialogs::askYesNo(const std::string& text, DialogIcon icon)
{
    QMessageBox* box = makeBox(m_owner, text, icon, QMessageBox::Yes | QMessageBox::No);
    const int result = box->exec();
    delete box;
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

std::optional<std::string> QtDialogs::chooseOpenFile(const std::string& title, const std::string& filter)
{
    const QString path =
        QFileDialog::getOpenFileName(m_owner, QString::fromStdString(title), QString(), QString::fromStdString(filter));
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

std::optional<std::string> QtDialogs::chooseSaveFile(const std::string& title, const std::string& filter,
                                                     const std::string& defaultSuffix)
{
    QFileDialog dialog(m_owner, QString::fromStdString(title), QString(), QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

QtKeyState::QtKeyState(QObject* parent) : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
}

bool QtKeyState::isDown(Key key) const
{
    switch (key) {
    case Key::Control:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    case Key::F1:
        return m_down.contains(Qt::Key_F1);
    case Key::F2:
        return m_down.contains(Qt::Key_F2);
    }
    return false;
}

bool QtKeyState::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                m_down.insert(key->key());
            else
                m_down.remove(key->key());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace darvent
