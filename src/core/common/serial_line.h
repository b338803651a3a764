// An open serial line as the station drives it: a rate, the bytes that have arrived, the
// bytes to send, and what is still on its way out; no call ever waits for the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

namespace darvent {

// Why a line or an adapter could not do what was asked.
enum class LineError {
    DeviceNotFound,  // no such adapter (any more)
    DeviceNotOpened, // it is there but would not open: in use, or not allowed
    IoError,         // the device failed or went away while open
    InvalidBaudRate, // the device cannot run at that rate
    Other,
};

template <class T>
class LineResult;

// What a LineResult<T> takes as its value: anything that becomes a T, but never an error.
template <class U, class T>
concept LineValueOf = std::is_convertible_v<U&&, T> && !std::is_same_v<std::remove_cvref_t<U>, LineError> &&
                      !std::is_same_v<std::remove_cvref_t<U>, LineResult<T>>;

// A value, or the error that kept it from being had.
template <class T>
class [[nodiscard]] LineResult {
public:
    template <LineValueOf<T> U = T>
    LineResult(U&& value) : m_value(std::forward<U>(value))
    {}
    LineResult(LineError error) : m_error(error) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    T& value() { return *m_value; }
    const T& value() const { return *m_value; }
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    // Only when not ok().
    LineError error() const { return m_error; }

private:
    std::optional<T> m_value;
    LineError m_error = LineError::Other;
};

// Success, or the error.
template <>
class [[nodiscard]] LineResult<void> {
public:
    LineResult() = default;
    LineResult(LineError error) : m_error(error) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    LineError error() const { return m_error.value_or(LineError::Other); }

private:
    std::optional<LineError> m_error;
};

// The adapters' baud clock; a divisor d gives 3 000 000 / d baud.
inline constexpr std::uint32_t kAdapterBaudClock = 3'000'000;

// A line rate as the adapters make it: their baud clock divided by a whole number. The
// station's rates are chosen as divisors, so a "57600" line runs at 3 000 000 / 53.
struct LineRate {
    std::uint16_t divisor = 0;

    // Rounded to the nearest whole baud; 0 for divisor 0, which no device can run at.
    constexpr std::uint32_t baud() const { return divisor == 0 ? 0 : (kAdapterBaudClock + divisor / 2u) / divisor; }
    friend bool operator==(const LineRate&, const LineRate&) = default;
};

// One open line; destroying it closes it.
class SerialLine {
public:
    virtual ~SerialLine() = default;

    virtual LineResult<void> setRate(LineRate rate) = 0;
    // Copies what has arrived, at most into.size() bytes, and never waits: 0 when nothing
    // has. One call, no status query first: the receive poll does this every 10 ms.
    virtual LineResult<std::size_t> readWaiting(std::span<std::uint8_t> into) = 0;
    // Hands the bytes to the device and never waits: the count it took, which is less than
    // bytes.size() (even 0) when its transmit queue is full.
    virtual LineResult<std::size_t> write(std::span<const std::uint8_t> bytes) = 0;
    // Bytes written and not yet sent out on the wire.
    virtual LineResult<std::size_t> unsentBytes() = 0;
};

} // namespace darvent
