// Where the parts of the installation's state sit in the 335-byte status block: the block
// records, the controller's contact groups, the paging console's contacts and the consoles.
#pragma once

#include <cstddef>

namespace darvent::status_layout {

inline constexpr std::size_t kBlockRecordSize = 5; // records of ZB1 ... ZB64 from offset 0
inline constexpr std::size_t kBlockRecordCount = 64;
inline constexpr std::size_t kKcGroups9to16 = 322; // bit k-1: controller group 8 + k
inline constexpr std::size_t kKcGroups1to8 = 323;  // bit k-1: controller group k
inline constexpr std::size_t kDkContacts = 325;    // bit k-1: paging console contact k
inline constexpr std::size_t kConsoles = 326;      // VL/DK1 ... VL/DK9, one byte each
inline constexpr std::size_t kConsoleCount = 9;

} // namespace darvent::status_layout
