/*
 * Pulls fresh inputs on each timer tick, hands them to the exchange, and builds the captions from
 * the command image only after that call has returned. Construction claims the timer, and start()
 * sets it going.
 */
#include "core/station/housekeeping_tick.h"

#include "core/journal/journal.h"
#include "core/protocol/command_image.h"
#include "core/timing/timer_table.h"

namespace darvent {

// m_timer is declared last, so the members tick() uses exist before the handler is claimed.
HousekeepingTick::HousekeepingTick(Scheduler& scheduler, ExchangeCycle& exchange, const CommandImage& image,
                                   Journal& journal, const HousekeepingInputSource& inputs,
                                   SettingsChangedIndicator& indicator)
    : m_exchange(exchange), m_image(image), m_journal(journal), m_inputs(inputs), m_indicator(indicator),
      m_timer(scheduler.claim(StationTimer::Housekeeping, [this] { tick(); }))
{}

void HousekeepingTick::tick()
{
    m_exchange.housekeepingTick(m_inputs.housekeepingInputs());
    m_journal.housekeeping(); // view trimming, then the re-creation check
    // Reads the image at each call and prints decimal: a value of 3 at kBlockChoice gives
    // "ChoiceBlok = 3".
    auto entry = [this](int index) { return std::to_string(m_image.value(index)); };
    m_captions.blockChoiceText.set("ChoiceBlok = " + entry(image_index::kBlockChoice));
    m_captions.alertGroupMaskText.set("SetPage 0  = " + entry(image_index::kAlertGroupMask));
    m_captions.sourceAddressText.set("AddrOpov   = " + entry(image_index::kSourceAddress));
    m_captions.broadcastText.set("Broadcast  = " + entry(image_index::kBroadcast));
    m_indicator.updateSettingsIndicator();
}

} // namespace darvent
