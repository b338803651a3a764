// The run record as a file "run" in the station's state folder, replaced whole at each write.
#pragma once

#include <string>

#include "core/supervision/run_record.h"

namespace darvent {

class RunRecordFile final : public RunRecordStore {
public:
    // `folder` is the station's state folder (stationStateFolder); empty: nowhere to keep it,
    // every write fails with that reason. The folder is made at the first write.
    explicit RunRecordFile(std::string folder);
    std::optional<std::string> read(std::string& error) override;
    bool write(const std::string& bytes, std::string& error) override;
    const std::string& path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

} // namespace darvent
