/*
 * Copies the record of one block from the status source into the view's properties. open() picks
 * the block and starts the timer, whose callback runs refresh() until closed() stops it. The
 * timer's enabled state is the only open mark, so without closed() a later open() is refused.
 * Legend and transparency work independently of this cycle.
 */
#include "core/state/block_status.h"

#include <algorithm>

#include "core/state/status_source.h"
#include "core/timing/scheduler.h"
#include "core/timing/timer_table.h"

namespace darvent {

BlockStatusView::BlockStatusView()
{
    for (auto& lamp : speakers)
        lamp.set(colors::kGrey);
    for (auto& lamp : lines)
        lamp.set(colors::kGrey);
}

// The callback keeps a pointer to this object and m_status is a reference, so the status source
// must outlive the object.
BlockStatus::BlockStatus(Scheduler& scheduler, const StatusSource& status)
    : m_status(status), m_refreshTimer(scheduler.claim(StationTimer::BlockStatusRefresh, [this] { refresh(); }))
{
}

bool BlockStatus::isOpen() const { return m_refreshTimer->enabled(); }

bool BlockStatus::open(int n)
{
    // Checked before m_block changes, so a refused call leaves the block of the open window alone.
    if (isOpen() || n < 1 || n > kBlockCount)
        return false;
    m_block = n;
    // The title is built once; the colours follow from the first refresh on.
    const BlockRecord record = blockRecord(m_status.statusBlock(), n);
    m_view.title.set("Блок ZB" + std::to_string(n) + ", группа - " + std::to_string(groupNumber(record)));
    m_refreshTimer->start();
    return true;
}

// m_block and the view keep their last values.
void BlockStatus::closed() { m_refreshTimer->stop(); }

void BlockStatus::refresh()
{
    // Zero means no open() has succeeded yet, so there is no record to read.
    if (m_block == 0)
        return;
    const BlockRecord record = blockRecord(m_status.statusBlock(), m_block);
    m_view.displayCode.set(displayText(record.display));
    m_view.batteryLamp.set(batteryFault(record) ? colors::kRed : colors::kLime);
    m_view.rs485Lamp.set(blockAnswers(record, m_block) ? colors::kLime : colors::kRed);
    for (int i = 1; i <= kZoneCount; ++i)
        m_view.lines[static_cast<std::size_t>(i - 1)].set(bitOf(record.lineChecker, i) ? colors::kRed : colors::kLime);
    // One colour, chosen from the display code, serves all lit zones; zones are numbered from 1,
    // the array from 0.
    const Rgb lit = displayLightsLime(record.display) ? colors::kLime : colors::kRed;
    for (int k = 1; k <= kZoneCount; ++k)
        m_view.speakers[static_cast<std::size_t>(k - 1)].set(bitOf(record.zones, k) ? lit : colors::kGrey);
    // Needs all eight zone bits: 0xFE leaves the lamp grey.
    m_view.allSpeakersLamp.set(record.zones == 0xFF ? colors::kRed : colors::kGrey);
}

void BlockStatus::toggleLegend()
{
    // The legend follows the flag whether or not the picture can be loaded.
    const bool show = !m_view.legendVisible();
    m_view.legendButtonPicture.set(show ? block_status_text::kPictureUp : block_status_text::kPictureDown);
    m_view.legendVisible.set(show);
}

void BlockStatus::setTransparency(int position)
{
    position = std::clamp(position, 0, 100);
    m_view.blockStatusTransparency.set(position);
    // Positions 0 to 100 give opacity 255 to 155, and the caption shows the share of 255 rounded
    // down: position 50 gives opacity 205 and "19 %".
    m_view.opacity.set(255 - position);
    m_view.transparencyCaption.set(std::string(block_status_text::kTransparencyLabel) + " = " +
                                   std::to_string(position * 100 / 255) + " %");
}

} // namespace darvent
