// A ModBus RTU server built on libmodbus, an implementation independent of the station's:
// it holds 255 coils from address 10000 and serves them at one device address on the master
// end of a pseudo-terminal, from a thread of its own. The station opens slavePath().
#pragma once

#include <modbus/modbus.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace darvent {

class LibmodbusCoilServer {
public:
    static constexpr int kFirstCoil = 10000;
    static constexpr int kCoilCount = 255;

    explicit LibmodbusCoilServer(int address)
    {
        termios raw{};
        ::cfmakeraw(&raw);
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
            throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
        m_slavePath = name;
        m_ctx = modbus_new_rtu(name, 9600, 'N', 8, 1);
        m_map = modbus_mapping_new_start_address(kFirstCoil, kCoilCount, 0, 0, 0, 0, 0, 0);
        if (m_ctx == nullptr || m_map == nullptr)
            throw std::runtime_error("libmodbus context");
        // The library talks through the pseudo-terminal's master end as its serial line.
        modbus_set_socket(m_ctx, m_master);
        modbus_set_slave(m_ctx, address);
        modbus_set_indication_timeout(m_ctx, 0, 100'000);
        m_thread = std::thread([this] { serve(); });
    }

    ~LibmodbusCoilServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        modbus_mapping_free(m_map);
        modbus_free(m_ctx); // does not close the line: that is ours
        ::close(m_master);
        ::close(m_slave);
    }

    LibmodbusCoilServer(const LibmodbusCoilServer&) = delete;
    LibmodbusCoilServer& operator=(const LibmodbusCoilServer&) = delete;

    const std::string& slavePath() const { return m_slavePath; }

    // Relay number 1 ... 255: coil 10000 + relay - 1.
    void setRelay(int relay, bool on)
    {
        std::lock_guard lock(m_mutex);
        m_map->tab_bits[relay - 1] = on ? 1 : 0;
    }
    int replies() const { return m_replies; }

private:
    void serve()
    {
        std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!m_stop) {
            pollfd fd{m_master, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0)
                continue;
            const int rc = modbus_receive(m_ctx, query);
            if (rc <= 0)
                continue; // not for this device, a bad CRC, or a timeout
            std::lock_guard lock(m_mutex);
            if (modbus_reply(m_ctx, query, rc, m_map) > 0)
                ++m_replies;
        }
    }

    int m_master = -1;
    int m_slave = -1; // kept open so the master end stays usable while the station reopens
    std::string m_slavePath;
    modbus_t* m_ctx = nullptr;
    modbus_mapping_t* m_map = nullptr;
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_replies{0};
    std::thread m_thread;
};

} // namespace darvent
