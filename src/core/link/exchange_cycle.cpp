/*
 * Timer ticks and operator actions change entries of the command image, and the exchange tick
 * carries those changes to the controller. Heartbeat, address choice, reset and housekeeping only
 * write to the image; sending happens in one place, one entry per tick, paced by the line's unsent
 * bytes and by the awaited acknowledgement. The image is thus the shared state between the
 * deciding and the sending code, and a value overwritten before its turn is never sent.
 */
#include "core/link/exchange_cycle.h"

#include <bit>

#include "core/link/adapter_manager.h"
#include "core/protocol/command_image.h"
#include "core/link/command_sender.h"
#include "core/link/frame_receiver.h"
#include "core/link/link_view.h"
#include "core/link/traffic_lamps.h"
#include "core/protocol/status_layout.h"

namespace darvent {

namespace {
constexpr std::uint8_t kHeartbeatOn = 90;
constexpr std::uint8_t kNoGroupActive = 1;
// Added to a group number of 1 to 16, this base gives 16 to 31 and the next one 32 to 47, so the
// two ranges never overlap.
constexpr std::uint8_t kSingleGroupBase = 15;
constexpr std::uint8_t kSeveralGroupsBase = 31;
constexpr std::uint8_t kModbusAnswering = 1;
constexpr std::uint8_t kModbusSilent = 2;
constexpr std::uint8_t kModbusActive = 3;
constexpr std::uint8_t kModbusUnused = 85;
} // namespace

// Both timer callbacks capture this, so the object has to stay at one address while it holds the
// handles.
ExchangeCycle::ExchangeCycle(Scheduler& scheduler, AdapterManager& adapters, CommandSender& sender,
                             FrameReceiver& receiver, CommandImage& image, LinkView& view, TrafficLamps& lamps)
    : m_adapters(adapters), m_sender(sender), m_receiver(receiver), m_image(image), m_view(view), m_lamps(lamps),
      m_heartbeatTimer(scheduler.claim(StationTimer::Heartbeat, [this] { heartbeat(); })),
      m_resetTimer(scheduler.claim(StationTimer::ControlReset, [this] { resetTick(); }))
{}

void ExchangeCycle::exchangeTick()
{
    m_view.changeFlagText.set(link_texts::kDebugChangeFlag);
    SerialLine* line = m_adapters.controllerLine();
    if (!line)
        return;
    // A failed query means the line itself has failed: the adapter manager is told and the tick
    // ends with the image untouched.
    const LineResult<std::size_t> unsent = line->unsentBytes();
    if (!unsent) {
        m_adapters.lineFailed(AdapterRole::Controller, unsent.error());
        return;
    }
    // Bytes of an earlier write are still going out; the changed entries wait for a later tick.
    if (*unsent != 0)
        return;
    // The repeat lamp is lit again at every tick that finds the acknowledgement outstanding, even
    // if the tick goes on to send a new frame.
    if (m_sender.awaitingAck()) {
        m_lamps.repeat.light();
    }
    // An unacknowledged frame holds back the next one only while fresh status data waits
    // to be drawn.
    if (m_sender.awaitingAck() && m_receiver.newStatus())
        return;
    const auto index = m_image.firstChanged();
    if (!index)
        return;
    // The entry counts as sent only once its frame has gone out; until then every tick tries
    // it again, as it does while the line is busy.
    if (!m_sender.send(static_cast<std::uint8_t>(*index), m_image.value(*index)))
        return;
    m_image.takeForSending(*index);
    m_lamps.commandSent.light();
}

void ExchangeCycle::heartbeat()
{
    SerialLine* line = m_adapters.controllerLine();
    if (!line)
        return;
    // Only the failure matters here, the number of unsent bytes is ignored: the query serves as a
    // regular test that the adapter still responds.
    if (const LineResult<std::size_t> unsent = line->unsentBytes(); !unsent) {
        m_adapters.lineFailed(AdapterRole::Controller, unsent.error());
        return;
    }
    // The next value comes from the image, not from a separate flag, so any value other than 90 is
    // followed by 90.
    const bool on = m_image.value(image_index::kHeartbeat) == kHeartbeatOn;
    m_image.write(image_index::kHeartbeat, on ? 0 : kHeartbeatOn);
}

void ExchangeCycle::selectControllerAddress(int itemIndex)
{
    // An index outside the nine items, such as -1 for no selection, leaves both view and image as
    // they were.
    if (itemIndex < 0 || itemIndex > 8)
        return;
    m_view.controllerAddressItem.set(itemIndex);
    m_image.write(image_index::kControllerAddress, static_cast<std::uint8_t>(itemIndex + 1));
}

// Starts a two-step sequence that resetTick() finishes. Pressing again midway returns to step 0
// and writes the 1 again.
void ExchangeCycle::resetPressed()
{
    m_view.resetButtonFace.set(colors::kButtonPressed);
    m_view.controlResetLamp.set(colors::kLime);
    m_image.write(image_index::kControlReset, 1);
    m_resetStep = 0;
    m_resetTimer->start();
    m_view.frameAcceptedLamp.set(colors::kGrey);
    m_view.commandSentLamp.set(colors::kGrey);
    m_view.acknowledgedLamp.set(colors::kGrey);
    m_view.repeatLamp.set(colors::kGrey);
}

void ExchangeCycle::resetReleased()
{
    // Calling an empty std::function would throw, so a release before the timer start has been
    // lent does nothing.
    if (m_startButtonRelease)
        m_startButtonRelease();
}

void ExchangeCycle::restoreButtonColour() { m_view.resetButtonFace.set(colors::kButton); }

// The first tick after the press takes the reset entry back to 0, the second stops the timer and
// marks the image for resending.
void ExchangeCycle::resetTick()
{
    if (m_resetStep == 0) {
        m_view.controlResetLamp.set(colors::kGrey);
        m_view.controlRestoreLamp.set(colors::kLime);
        m_resetStep = 1;
        m_image.write(image_index::kControlReset, 0);
        return;
    }
    m_view.controlRestoreLamp.set(colors::kGrey);
    m_resetTimer->stop();
    m_resetStep = 0;
    // The controller starts afresh: tell it everything again.
    m_image.fullResend(0, CommandImage::kLast);
}

void ExchangeCycle::housekeepingTick(const HousekeepingInputs& inputs)
{
    updateContactGroups(inputs);
    updateModbusState(inputs);
}

void ExchangeCycle::updateContactGroups(const HousekeepingInputs& inputs)
{
    const StatusBlock& status = m_receiver.statusBlock();
    // Bit k-1 of the low byte is group k, of the high byte group 8 + k.
    const unsigned groups =
        status[status_offset::kKcGroups1to8] | (static_cast<unsigned>(status[status_offset::kKcGroups9to16]) << 8);
    if (groups == 0) {
        m_image.write(image_index::kContactGroups, kNoGroupActive);
        return;
    }
    // With only bit 2 of the high byte set, groups is 0x0400: ten trailing zeros make it group 11,
    // and the entry becomes 15 + 11 = 26.
    if (std::popcount(groups) == 1) {
        const int group = std::countr_zero(groups) + 1;
        m_image.write(image_index::kContactGroups, static_cast<std::uint8_t>(kSingleGroupBase + group));
        return;
    }
    // Several groups: the highest whose scenario indicator is lit wins; none lit keeps the value.
    for (int group = 1; group <= 16; ++group)
        if (inputs.kcIndicatorLime[static_cast<std::size_t>(group - 1)])
            m_image.write(image_index::kContactGroups, static_cast<std::uint8_t>(kSeveralGroupsBase + group));
}

// The conditions overlap and the last write stands: a device that answers with a nonzero contact
// byte gets 1 first and then 3, so the order of the tests matters. Each branch with an input
// enabled also clears the guard, so disabling all inputs later changes the entry once more.
void ExchangeCycle::updateModbusState(const HousekeepingInputs& inputs)
{
    const bool any = inputs.modbusAnyInputEnabled;
    const bool answering = inputs.modbusAnswering;
    const bool active = inputs.modbusInputByte != 0;
    if (answering && any) {
        m_guard91 = false;
        m_image.write(image_index::kModbusState, kModbusAnswering);
    }
    if (!answering && any) {
        m_guard91 = false;
        m_image.write(image_index::kModbusState, kModbusSilent);
    }
    if (answering && active && any) {
        m_guard91 = false;
        m_image.write(image_index::kModbusState, kModbusActive);
    }
    if (!m_guard91 && !any) {
        // With no input in use the entry changes once per activation of the window.
        m_guard91 = true;
        // An entry of 0 becomes 85 and anything else becomes 0: after a 3 the first pass writes 0,
        // and the next activation of the window lets it go to 85.
        const bool unused = m_image.value(image_index::kModbusState) == 0;
        m_image.write(image_index::kModbusState, unused ? kModbusUnused : 0);
    }
}

} // namespace darvent
