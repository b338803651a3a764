/*
 * Ties the command image to the settings registry, one number per entry, and reconciles the
 * controller address between image and view through a load hook. The registered callbacks keep
 * references to both objects, which must outlive their use.
 */
#include "core/link/link_settings_keys.h"

#include <cstdint>

#include "core/config/settings_layout.h"
#include "core/config/settings_registry.h"
#include "core/link/link_view.h"
#include "core/protocol/command_image.h"

namespace darvent {
namespace {

constexpr int kAddressItems = 9; // "Адрес KC-5120 = 1" ... "= 9"

} // namespace

void bindCommandImage(SettingsRegistry& r, CommandImage& image, LinkView& link)
{
    for (int i = CommandImage::kFirst; i <= CommandImage::kLast; ++i) {
        // The index is captured by value because the loop variable is gone when the callbacks run.
        r.bindNumber(
            keys::driveZB(i), [&image, i] { return static_cast<int>(image.value(i)); },
            // The low 8 bits; the sent copy stays, so the exchange cycle sends what differs.
            [&image, i](int v) { image.write(i, static_cast<std::uint8_t>(v & 0xFF)); });
    }
    // An address entry of 0 counts as not set and takes the view's choice, item 8 giving 9;
    // otherwise the entry decides, 3 selecting item 2.
    r.bindHook(LoadHook::ControllerAddress, [&image, &link] {
        const int entry = image.value(image_index::kControllerAddress);
        if (entry == 0)
            image.write(image_index::kControllerAddress,
                        static_cast<std::uint8_t>(link.controllerAddressItem.get() + 1));
        else
            link.controllerAddressItem.set(loadedSelection(entry - 1, kAddressItems));
    });
}

} // namespace darvent
