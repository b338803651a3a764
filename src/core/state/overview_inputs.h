// What the overview reads from other subsystems: the simulated contacts of the input
// simulation panels, the ModBus input byte, and the choice of the paging console. Each
// comes with a stand-in that holds nothing, for a station without that subsystem.
#pragma once

#include <cstdint>
#include <optional>

namespace darvent {

// The hidden simulation panels: while a panel is shown, its byte replaces the real contacts.
class ContactSimulation {
public:
    virtual ~ContactSimulation() = default;
    // Panel_imit_opov: the paging console's contacts. While it is shown the overview is
    // redrawn at every exchange tick.
    virtual std::optional<std::uint8_t> pagingConsole() const = 0;
    // Panel_imit_opov_KC1_8 and Panel_imit_opov_KC9_16: the low and the high byte of the
    // simulated controller word.
    virtual std::optional<std::uint8_t> controllerGroups1to8() const = 0;
    virtual std::optional<std::uint8_t> controllerGroups9to16() const = 0;
    // Panel_imit_opov_MB.
    virtual std::optional<std::uint8_t> modbus() const = 0;
};

// The contact byte of the ModBus device.
class ModbusInput {
public:
    virtual ~ModbusInput() = default;
    virtual std::uint8_t inputByte() const = 0;
    // The simulated byte takes the place of the device's until its next answer.
    virtual void substitute(std::uint8_t value) = 0;
};

// SourceOpov: item index 0 is "откл", 1 ... 9 a paging console at that address, -1 none chosen.
class AlertSourceChoice {
public:
    virtual ~AlertSourceChoice() = default;
    virtual int alertSourceItem() const = 0;
};

class NoContactSimulation final : public ContactSimulation {
public:
    std::optional<std::uint8_t> pagingConsole() const override { return std::nullopt; }
    std::optional<std::uint8_t> controllerGroups1to8() const override { return std::nullopt; }
    std::optional<std::uint8_t> controllerGroups9to16() const override { return std::nullopt; }
    std::optional<std::uint8_t> modbus() const override { return std::nullopt; }
};

// A ModBus input byte nobody answers for: it holds what was last put into it.
class HeldModbusInput final : public ModbusInput {
public:
    std::uint8_t inputByte() const override { return m_value; }
    void substitute(std::uint8_t value) override { m_value = value; }

private:
    std::uint8_t m_value = 0;
};

class FixedAlertSource final : public AlertSourceChoice {
public:
    explicit FixedAlertSource(int item = -1) : m_item(item) {}
    int alertSourceItem() const override { return m_item; }
    void set(int item) { m_item = item; }

private:
    int m_item;
};

} // namespace darvent
