/*
 * Fills three drop-down lists and ties each to a view on one side and to operations on the other.
 * Values from the views arrive through `follow` and only move or recolour a list; the operator's
 * choices leave through `activated`, which Qt emits for user actions and not for
 * `setCurrentIndex`, so an update from a view is not sent back as a command. Lists and operations
 * exchange row indexes, so the order of the entries is part of the contract. The scenario lists
 * are connected only when both scenario pointers are given.
 */
#include "ui/settings/source_frame.h"

#include <QApplication>
#include <QComboBox>

#include "core/station/station_views.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

#include "core/scenario/scenario_operations.h"
#include "core/scenario/scenario_view.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

namespace {
constexpr int kListWidth = 160;

// Red ("откл", or nothing chosen yet) stands on a black face: on the grey of a list it would
// be too dark to read. Other colours keep the grey.
void showSourceColor(QComboBox* source, const Rgb& color)
{
    setTextColor(source, toQColor(color));
    // Copied after the text colour is set, so that writing the palette back below does not bring
    // an earlier one back. The grey comes from the application's palette, as the list's own face
    // may already be black.
    QPalette palette = source->palette();
    const QColor face =
        color == colors::kRed ? toQColor(colors::kBlack) : QApplication::palette().color(QPalette::Button);
    // The Disabled group is left alone, so a locked list does not take the black face.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Button, face);
    source->setPalette(palette);
}

// Lists end at 8 + 160 = 168, so captions start 6 pixels further on and stop 6 short of the
// column's edge.
constexpr int kCaptionLeft = 174;
constexpr int kCaptionWidth = SettingsFrame::kColumnWidth - kCaptionLeft - 6;
} // namespace

SourceFrame::SourceFrame(const LinkView& link, LinkControls& controls, QWidget* parent, const ScenarioView* scenarios,
                         ScenarioOperations* operations)
    : SettingsFrame("GroupTop", QString(), parent)
{
    auto* source = new QComboBox(this);
    source->setObjectName("SourceOpov");
    source->addItem("откл");
    for (int i = 1; i <= 9; ++i)
        source->addItem(QString("DK-5230 адр. %1").arg(i));
    // Adding the first entry to an empty combo box selects it; -1 clears that, so "откл" is not
    // shown before a source is known.
    source->setCurrentIndex(-1);
    showSourceColor(source, colors::kRed);
    // Lists wide enough for their longest entry, captions for theirs, at every page scale.
    source->setGeometry(8, 10, kListWidth, 22);
    makeLabel("LabelSourceOpov", "-- Блок активации", this)->setGeometry(kCaptionLeft, 10, kCaptionWidth, 22);

    auto* address = new QComboBox(this);
    address->setObjectName("SetAddressKC5120");
    for (int i = 1; i <= 9; ++i)
        address->addItem(QString("Адрес KC-5120 = %1").arg(i));
    setTextColor(address, QColor(0, 255, 0));
    address->setGeometry(8, 34, kListWidth, 22);
    makeLabel("LabelAddressKC5120", "-- Адрес управления", this)->setGeometry(kCaptionLeft, 34, kCaptionWidth, 22);

    auto* priority = new QComboBox(this);
    priority->setObjectName("SetPriorityScenaryi");
    for (const char* item : {"DK->KC->MB", "DK->MB->KC", "KC->DK->MB", "KC->MB->DK", "MB->DK->KC", "MB->KC->DK"})
        priority->addItem(item);
    setTextColor(priority, QColor(0, 255, 0));
    priority->setGeometry(8, 58, kListWidth, 22);
    makeLabel("LabelPriority", "-- Приоритет управл. сценар.", this)->setGeometry(kCaptionLeft, 58, kCaptionWidth, 22);

    // The handlers keep this pointer, so the operations must outlive the frame.
    if (scenarios && operations) {
        follow(source, scenarios->alertSourceIndex, [source](int index) {
            if (source->currentIndex() != index)
                source->setCurrentIndex(index);
        });
        follow(source, scenarios->alertSourceTextColor, [source](const Rgb& c) { showSourceColor(source, c); });
        follow(source, scenarios->alertSourceEnabled, [source](bool on) { source->setEnabled(on); });
        connect(source, &QComboBox::activated, this, [operations, source](int index) {
            source->clearFocus();
            operations->selectSource(index);
        });
        follow(priority, scenarios->priorityIndex, [priority](int index) {
            if (priority->currentIndex() != index)
                priority->setCurrentIndex(index);
        });
        follow(priority, scenarios->priorityEnabled, [priority](bool on) { priority->setEnabled(on); });
        connect(priority, &QComboBox::activated, this, [operations, priority](int index) {
            priority->clearFocus();
            operations->selectPriority(index);
        });
    }

    // Row 0 stands for address 1, so a value of 3 from the view shows "Адрес KC-5120 = 4".
    follow(address, link.controllerAddressItem, [address](int index) {
        if (address->currentIndex() != index)
            address->setCurrentIndex(index);
    });
    // A broadcast and a running scenario both lock the address; each one's latest change
    // decides, as the two switch it in turn.
    follow(address, link.controllerAddressChoiceEnabled, [address](bool enabled) { address->setEnabled(enabled); });
    // Needs the view alone, so the lock works even where no scenario operations are given.
    if (scenarios)
        follow(address, scenarios->controllerAddressEnabled, [address](bool on) { address->setEnabled(on); });
    connect(address, &QComboBox::activated, this, [&controls, address](int index) {
        // The choice takes the keyboard focus away: no control keeps it.
        address->clearFocus();
        controls.selectControllerAddress(index);
    });
}

} // namespace darvent
