// The name editor NameDevice: a right click on a device panel opens it at the pointer
// with the panel's caption, Enter copies its text into that caption. One rename at a time.
#pragma once

#include <string>

#include "core/common/property.h"
#include "core/state/device_panels.h"

namespace darvent {

enum class MouseButton { Left, Right, Middle };

inline constexpr int kEnterKey = 13;

struct NameEditorView {
    Property<bool> visible{false};
    Property<std::string> text{std::string("Name")};
    // Top left corner on the tab "Контроль"; the editor is 121 x 26.
    // The editor takes the keyboard focus whenever it is shown.
    Property<Point> position{};
};

class NameEditor {
public:
    static constexpr int kWidth = 121;
    static constexpr int kHeight = 26;

    explicit NameEditor(DevicePanels& panels) : m_panels(panels) {}
    NameEditor(const NameEditor&) = delete;
    NameEditor& operator=(const NameEditor&) = delete;

    NameEditorView& view() { return m_view; }
    const NameEditorView& view() const { return m_view; }
    // 1 ... 73 once the editor has been opened, 0 before.
    int target() const { return m_target; }
    Point pointer() const { return m_pointer; }

    // Pointer moved over any device panel; x, y relative to that panel.
    void pointerMoved(int x, int y) { m_pointer = Point{x, y}; }
    // A mouse button went down on device panel `device`.
    void panelMouseDown(int device, MouseButton button);
    // The operator edits the text.
    void setText(const std::string& text) { m_view.text.set(text); }
    // Key down in the editor: Enter renames, every other key is the edit's own business.
    void keyDown(int key);

private:
    DevicePanels& m_panels;
    NameEditorView m_view;
    int m_target = 0;
    Point m_pointer{};
};

} // namespace darvent
