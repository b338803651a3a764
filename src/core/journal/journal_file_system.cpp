#include "core/journal/journal_file_system.h"

namespace darvent {

std::string journalErrorText(const JournalError& error)
{
    switch (error.fault) {
    case JournalFault::NoSpace:
        return "нет места на диске";
    case JournalFault::QuotaExceeded:
        return "превышена квота диска";
    case JournalFault::ReadOnly:
        return "файловая система только для чтения";
    case JournalFault::NoPermission:
        return "нет прав на запись";
    case JournalFault::DeviceError:
        return "ошибка ввода/вывода устройства";
    case JournalFault::Other:
        break;
    }
    // The system's words are English; they stay, so that a rare cause can still be looked up.
    return error.detail.empty() ? std::string("ошибка файловой системы")
                                : "ошибка файловой системы (" + error.detail + ")";
}

} // namespace darvent
