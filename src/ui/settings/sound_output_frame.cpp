#include "ui/settings/sound_output_frame.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <functional>

#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

namespace {

// A drop-down list that has the devices listed again when the operator opens it, so an
// output plugged in since shows up.
class DeviceList final : public QComboBox {
public:
    DeviceList(std::function<void()> opening, QWidget* parent) : QComboBox(parent), m_opening(std::move(opening)) {}
    void showPopup() override
    {
        if (m_opening)
            m_opening();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_opening;
};

} // namespace

SoundOutputFrame::SoundOutputFrame(const SoundOutputView* view, SoundOutputControls* controls, QWidget* parent)
    : SettingsFrame("GroupSoundOutput", QString(), parent)
{
    makeLabel("LabelSoundOutput", sound_output_text::kCaption, this)->setGeometry(8, 4, kCaptionWidth, 22);
    auto* list = new DeviceList(
        controls ? std::function<void()>([controls] { controls->listDevices(); }) : std::function<void()>(), this);
    list->setObjectName("ComboBoxSoundOutput");
    list->addItem(sound_output_text::kSystemDefault);
    setTextColor(list, QColor(0, 255, 0));
    // Device names are long: the list takes the rest of the frame.
    constexpr int left = 8 + kCaptionWidth + 4;
    list->setGeometry(left, 4, kWidth - left - 8, 22);
    if (!view || !controls) {
        list->setEnabled(false);
        return;
    }
    // The combo's text takes the colour of the entry shown: a missing device reads as a
    // warning there as in the list.
    const auto showSelection = [list](int index) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(index);
        list->setToolTip(list->currentText());
        const QVariant color = list->itemData(index, Qt::ForegroundRole);
        setTextColor(list, color.isValid() ? color.value<QBrush>().color() : QColor(0, 255, 0));
    };
    follow(list, view->entries, [list, view, showSelection](const std::vector<std::string>& entries) {
        const QSignalBlocker quiet(list);
        list->clear();
        const std::vector<Rgb>& colors = view->entryColors();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            list->addItem(QString::fromStdString(entries[i]));
            if (i < colors.size())
                list->setItemData(static_cast<int>(i), QBrush(toQColor(colors[i])), Qt::ForegroundRole);
        }
        showSelection(view->selection());
    });
    follow(list, view->selection, showSelection);
    connect(list, &QComboBox::activated, this, [controls, list](int index) {
        controls->chooseEntry(index);
        // A choice leaves the keyboard focus to the window, not the list.
        list->clearFocus();
    });
}

} // namespace darvent
