// The main window's part of the settings file: its caption (written only) and its opacity,
// which the station never changes. The shell's folder sits below the settings layer, so
// the composition root binds these keys for it.
#pragma once

namespace darvent {

class SettingsRegistry;
struct ShellView;

void bindMainWindow(SettingsRegistry& registry, ShellView& shell);

} // namespace darvent
