// The USB-to-RS-485 adapter driver as the station uses it: list adapters, open one by its
// description, set its rate divisor and transfer parameters, and move bytes without ever
// waiting for the line. Status 0 is success; 1 ... 17 are the driver's error codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace darvent {

using AdapterStatus = std::uint32_t;
using AdapterHandle = std::uintptr_t; // 0 = no adapter

namespace adapter_status {
inline constexpr AdapterStatus kOk = 0;
inline constexpr AdapterStatus kInvalidHandle = 1;
inline constexpr AdapterStatus kDeviceNotFound = 2;
inline constexpr AdapterStatus kDeviceNotOpened = 3;
inline constexpr AdapterStatus kIoError = 4;
inline constexpr AdapterStatus kInsufficientResources = 5;
inline constexpr AdapterStatus kInvalidParameter = 6;
inline constexpr AdapterStatus kInvalidBaudRate = 7;
inline constexpr AdapterStatus kInvalidArgs = 16;
inline constexpr AdapterStatus kOtherError = 17;
} // namespace adapter_status

// Flow-control modes of the set-flow-control call.
inline constexpr std::uint16_t kFlowNone = 0x0000;
inline constexpr std::uint16_t kFlowRtsCts = 0x0100;
inline constexpr std::uint16_t kFlowDtrDsr = 0x0200;
inline constexpr std::uint16_t kFlowXonXoff = 0x0400;

// Descriptions are held whole up to this many characters.
inline constexpr std::size_t kMaxDescriptionLength = 63;

struct AdapterQueues {
    std::uint32_t receive = 0;
    std::uint32_t transmit = 0;
    std::uint32_t event = 0;
};

class AdapterDriver {
public:
    virtual ~AdapterDriver() = default;

    virtual AdapterStatus countAdapters(std::uint32_t& count) = 0;
    virtual AdapterStatus describe(std::uint32_t index, std::string& description) = 0;
    virtual AdapterStatus openByDescription(const std::string& description, AdapterHandle& handle) = 0;
    // The rate is the adapter's 3 MHz baud clock divided by the divisor.
    virtual AdapterStatus setDivisor(AdapterHandle handle, std::uint16_t divisor) = 0;
    virtual AdapterStatus setUsbParameters(AdapterHandle handle, std::uint32_t inSize, std::uint32_t outSize) = 0;
    virtual AdapterStatus setFlowControl(AdapterHandle handle, std::uint16_t mode, std::uint8_t xon,
                                         std::uint8_t xoff) = 0;
    virtual AdapterStatus getStatus(AdapterHandle handle, AdapterQueues& queues) = 0;
    // Reads at most n bytes of what the adapter already holds; never waits.
    virtual AdapterStatus read(AdapterHandle handle, std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got) = 0;
    virtual AdapterStatus write(AdapterHandle handle, const std::uint8_t* data, std::uint32_t n,
                                std::uint32_t& written) = 0;
    // Reads at most n bytes of what the adapter holds now; never waits. This one asks for the
    // status of both queues and reads what the receive queue holds, as the vendor's driver
    // must be used; a driver that can read without asking overrides it, since the receive poll does
    // this every 10 ms for as long as the station runs.
    virtual AdapterStatus readWaiting(AdapterHandle handle, std::uint8_t* buffer, std::uint32_t n,
                                      std::uint32_t& got);
    virtual AdapterStatus close(AdapterHandle handle) = 0;
};

// The error text appended to an operation name in the driver's error box; empty for
// success and for codes above 17.
const char* adapterErrorText(AdapterStatus status);

} // namespace darvent
