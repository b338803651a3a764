// The controller link as one piece: adapters, frames, command image and exchange cycle,
// wired onto the station's timers. The station owns one and forwards window events to it.
#pragma once

#include <functional>

#include "core/link/adapter_manager.h"
#include "core/protocol/command_image.h"
#include "core/link/command_sender.h"
#include "core/link/exchange_cycle.h"
#include "core/link/frame_receiver.h"
#include "core/link/link_view.h"
#include "core/link/traffic_lamps.h"
#include "core/timing/scheduler.h"

namespace darvent {

class AdapterLines;
class Dialogs;
class Scheduler;
class SerialPorts;

class ControllerLink {
public:
    // The scheduler must already hold the station timers (createStationTimers). Its parts
    // claim the heartbeat, silence check, TxD/RxD lamp and control reset timers and the
    // reconnection pause; the link itself the traffic lamps' timers. The receive poll and
    // the button release belong to whoever composes the link with the other pollers and
    // buttons: it calls receivePoll() and restoreButtonColour(), and lends the release
    // timer's start (setButtonReleaseStart).
    // The adapters' roles are remembered in `roles` across runs; without it, for this run only.
    ControllerLink(Scheduler& scheduler, AdapterLines& lines, SerialPorts& ports, Dialogs& dialogs,
                   std::function<void(int)> pause, std::function<void()> requestQuit,
                   AdapterRoleMemory* roles = nullptr);
    ControllerLink(const ControllerLink&) = delete;
    ControllerLink& operator=(const ControllerLink&) = delete;

    LinkView& view() { return m_view; }
    const LinkView& view() const { return m_view; }
    CommandImage& image() { return m_image; }
    const CommandImage& image() const { return m_image; }
    const AdapterDiscovery& discovery() const { return m_discovery; }
    AdapterManager& adapters() { return m_adapters; }
    const AdapterManager& adapters() const { return m_adapters; }
    CommandSender& sender() { return m_sender; }
    FrameReceiver& receiver() { return m_receiver; }
    const FrameReceiver& receiver() const { return m_receiver; }
    ExchangeCycle& exchange() { return m_exchange; }

    // Window life cycle and device changes.
    void openAtStartup() { m_adapters.openAtStartup(); }
    void onActivated() { m_exchange.onActivated(); }
    void onDevicesChanged() { m_adapters.onDevicesChanged(); }
    // The line's part of the receive poll.
    void receivePoll() { m_receiver.poll(); }

    // Called by the station from Timer_animation (before drawing) and Timer_tmp.
    void exchangeTick() { m_exchange.exchangeTick(); }
    void housekeepingTick(const HousekeepingInputs& inputs) { m_exchange.housekeepingTick(inputs); }

    // Settings tab.
    void selectControllerAddress(int itemIndex) { m_exchange.selectControllerAddress(itemIndex); }
    void setModbusBaudIndex(int itemIndex) { m_adapters.setModbusBaudIndex(itemIndex); }
    void resetPressed() { m_exchange.resetPressed(); }
    void resetReleased() { m_exchange.resetReleased(); }
    void restoreButtonColour() { m_exchange.restoreButtonColour(); }
    // The start of the button release timer, which resetReleased() runs.
    void setButtonReleaseStart(std::function<void()> start) { m_exchange.setButtonReleaseStart(std::move(start)); }

    // Status block and flags for the overview.
    const StatusBlock& statusBlock() const { return m_receiver.statusBlock(); }
    void substituteStatusByte(std::size_t offset, std::uint8_t value)
    {
        m_receiver.substituteStatusByte(offset, value);
    }
    void setNewStatus() { m_receiver.setNewStatus(true); }
    bool newStatus() const { return m_receiver.newStatus(); }
    void clearNewStatus() { m_receiver.clearNewStatus(); }
    bool awaitingAck() const { return m_sender.awaitingAck(); }

    bool controllerOpen() const { return m_adapters.controllerOpen(); }
    bool modbusOpen() const { return m_adapters.modbusOpen(); }

private:
    LinkView m_view;
    TrafficLamps m_trafficLamps;
    CommandImage m_image;
    AdapterDiscovery m_discovery;
    AdapterManager m_adapters;
    CommandSender m_sender;
    FrameReceiver m_receiver;
    ExchangeCycle m_exchange;
};

} // namespace darvent
