/*
 * Binds getters rather than values: the caption is read when asked for, so the shell must outlive
 * the binding.
 */
#include "core/station/shell_settings_keys.h"

#include "core/config/settings_registry.h"
#include "core/shell/shell_view.h"

namespace darvent {

void bindMainWindow(SettingsRegistry& r, ShellView& shell)
{
    r.bindText("Form caption", [&shell] { return shell.caption.get(); });
    r.bindNumber("TransparentForm1", [] { return 255; });
}

} // namespace darvent
