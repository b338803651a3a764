// The settings file the station runs with until INI reading and writing exist: it knows
// the current file and neither reads nor writes it. Listed under Pending in docs/architecture.md.
#pragma once

#include "core/config/settings_file.h"

namespace darvent {

class PendingSettingsFile final : public SettingsFile {
public:
    void setCurrent(const std::string& path) override { m_current = path; }
    std::string current() const override { return m_current; }
    void load() override {}
    void save() override {}

private:
    std::string m_current;
};

} // namespace darvent
