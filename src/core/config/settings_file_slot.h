// The station's settings file is made from the station's own models, so the station is
// handed this slot and the entry point puts the settings file into it right after the
// station exists, before the window is created. Every call goes to the file in the slot.
#pragma once

#include <cassert>
#include <utility>

#include "core/config/settings_file.h"

namespace darvent {

class SettingsFileSlot final : public SettingsFile {
public:
    void attach(SettingsFile& file) { m_file = &file; }
    void detach() { m_file = nullptr; }

    void setCurrent(const std::string& path) override { file().setCurrent(path); }
    std::string current() const override { return m_file ? m_file->current() : std::string(); }
    void load(LoadDone done) override { file().load(std::move(done)); }
    void save() override { file().save(); }
    void applyDefaults() override { file().applyDefaults(); }
    void activated() override { file().activated(); }
    void indicatorTick() override
    {
        // The housekeeping tick may run before the file is attached in a test; there is
        // no indicator to update then.
        if (m_file)
            m_file->indicatorTick();
    }

private:
    SettingsFile& file()
    {
        assert(m_file && "the settings file is attached before the window exists");
        return *m_file;
    }
    SettingsFile* m_file = nullptr;
};

} // namespace darvent
