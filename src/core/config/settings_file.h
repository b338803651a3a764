// The current settings file and the settings load and save operations. The INI reading
// and writing are still to come; the station already makes "Config.ini" current at start
// and asks to save on close.
#pragma once

#include <string>

namespace darvent {

class SettingsFile {
public:
    void setCurrent(const std::string& path) { m_current = path; }
    const std::string& current() const { return m_current; }
    // Loads every setting from the current file.
    void load() { ++m_loads; }
    // Saves every setting into the current file.
    void save() { ++m_saves; }
    int loads() const { return m_loads; }
    int saves() const { return m_saves; }

private:
    std::string m_current;
    int m_loads = 0;
    int m_saves = 0;
};

} // namespace darvent
