// Where the parts of the installation's state sit in the 335-byte status block the
// controller sends: the block records, the controller's contact groups, the paging
// console's contacts and the consoles. The one definition for the station and the simulator.
#pragma once

#include <cstddef>

namespace darvent::status_offset {

inline constexpr std::size_t kBlockRecordSize = 5; // records of ZB1 ... ZB64 from offset 0
inline constexpr std::size_t kKcGroups9to16 = 322; // bit k-1: controller group 8 + k
inline constexpr std::size_t kKcGroups1to8 = 323;  // bit k-1: controller group k
inline constexpr std::size_t kPagingConsole = 325; // bit k-1: paging console contact k
inline constexpr std::size_t kFirstConsole = 326;  // VL/DK1; VL/DK9 at 334

} // namespace darvent::status_offset
