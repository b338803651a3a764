#include "ui/settings/transparency_frame.h"

namespace darvent {

TransparencyFrame::TransparencyFrame(QWidget* parent) : SettingsFrame("GroupTransparency", QString(), parent)
{
    addTrackRow(this, {"Label641", "Прозрачность окна состояния блока ZB", "Transparent_form2", 0, 100, 0});
}

} // namespace darvent
