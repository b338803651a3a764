// The controller link's part of the settings file: command image entries 1 ... 101 and the
// controller address rule of the load.
#pragma once

namespace darvent {

class CommandImage;
struct LinkView;
class SettingsRegistry;

void bindCommandImage(SettingsRegistry& registry, CommandImage& image, LinkView& link);

} // namespace darvent
