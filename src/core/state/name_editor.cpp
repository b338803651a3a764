#include "core/state/name_editor.h"

namespace darvent {

void NameEditor::panelMouseDown(int device, MouseButton button)
{
    if (button != MouseButton::Right || m_view.visible() || !validDevice(device))
        return;
    m_target = device;
    m_view.text.set(m_panels.device(device).name());
    const Point origin = deviceLayout(device).editorOrigin;
    m_view.position.set(Point{m_pointer.x + origin.x, m_pointer.y + origin.y});
    m_view.visible.set(true);
}

void NameEditor::keyDown(int key)
{
    if (key != kEnterKey || !m_view.visible() || !validDevice(m_target))
        return;
    // Names are taken as they are: no check, no length limit, an empty text is an empty caption.
    m_panels.device(m_target).name.set(m_view.text());
    m_view.visible.set(false);
}

} // namespace darvent
