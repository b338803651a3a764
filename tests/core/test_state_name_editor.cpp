// Device names: the panels' default captions and layout, and the name editor NameDevice.
#include <gtest/gtest.h>

#include "core/state/name_editor.h"

namespace darvent {
namespace {

// Consoles and blocks share one device numbering, which the layout, the panels and the name editor
// all use: consoles 1 to 9 come first and blocks 1 to 64 follow as devices 10 to 73. The first
// test fixes that numbering with the default names and positions. The editor tests then open
// NameEditor over a panel with a right click, type a text and press Enter, which writes it to the
// panel that was clicked.
TEST(DevicePanels, NamesNumbersAndPositions)
{
    struct Case {
        int device;
        bool block;
        int number;
        const char* name;
        PanelRect rect;
    };
    // Consoles stand in one column, 70 apart. Blocks fill rows of eight, 115 apart across and 80
    // down: block 9 starts row 1 at (334, 100), and block 64 is in row 7, column 7.
    const Case cases[] = {
        {consoleDevice(1), false, 1, "VL/DK1", {80, 21}},
        {consoleDevice(9), false, 9, "VL/DK9", {80, 21 + 70 * 8}},
        {blockDevice(1), true, 1, "ZB1", {334, 20}},
        {blockDevice(8), true, 8, "ZB8", {334 + 115 * 7, 20}},
        {blockDevice(9), true, 9, "ZB9", {334, 100}},
        {blockDevice(64), true, 64, "ZB64", {334 + 115 * 7, 20 + 80 * 7}},
    };
    DevicePanels panels;
    for (const Case& c : cases) {
        const DeviceLayout layout = deviceLayout(c.device);
        EXPECT_EQ(layout.device, c.device) << c.name;
        EXPECT_EQ(layout.block, c.block) << c.name;
        EXPECT_EQ(layout.number, c.number) << c.name;
        EXPECT_EQ(layout.defaultName, c.name);
        EXPECT_EQ(layout.rect, c.rect) << c.name;
        EXPECT_EQ(panels.device(c.device).name(), c.name);
        EXPECT_FALSE(panels.device(c.device).monitored());
    }
    // Addresses are compared because both accessors must return the same object; a rename through
    // one has to show through the other.
    EXPECT_EQ(&panels.block(1), &panels.device(10));
    EXPECT_EQ(&panels.console(9), &panels.device(9));
    EXPECT_THROW(deviceLayout(0), std::out_of_range);
    EXPECT_THROW(deviceLayout(74), std::out_of_range);
}

// The editor is initialised with the panels, so they have to be declared first.
struct EditorRig {
    DevicePanels panels;
    NameEditor editor{panels};
};

TEST(NameEditor, RightClickOpensAtThePointerWithTheCaption)
{
    struct Case {
        int device;
        Point pointer;
        Point at;
    };
    // The horizontal place is the panel's left edge plus the pointer. The vertical one counts
    // whole rows plus the pointer, without the top margin: console 4 gives 3 * 70 + 3 = 213.
    const Case cases[] = {
        {blockDevice(1), {5, 7}, {339, 7}},
        {blockDevice(19), {100, 30}, {334 + 115 * 2 + 100, 160 + 30}}, // row 2, column 2
        {consoleDevice(1), {0, 0}, {80, 0}},
        {consoleDevice(4), {12, 3}, {92, 213}},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        // The click carries no coordinates, so the editor uses the last pointer position it was
        // told.
        rig.editor.pointerMoved(c.pointer.x, c.pointer.y);
        rig.editor.panelMouseDown(c.device, MouseButton::Right);
        EXPECT_TRUE(rig.editor.view().visible());
        EXPECT_EQ(rig.editor.view().position(), c.at) << c.device;
        EXPECT_EQ(rig.editor.view().text(), rig.panels.device(c.device).name());
        EXPECT_EQ(rig.editor.target(), c.device);
    }
}

TEST(NameEditor, EnterRenamesOnlyTheTarget)
{
    EditorRig rig;
    rig.editor.panelMouseDown(blockDevice(5), MouseButton::Left);
    rig.editor.panelMouseDown(blockDevice(5), MouseButton::Middle);
    EXPECT_FALSE(rig.editor.view().visible());

    rig.editor.panelMouseDown(blockDevice(5), MouseButton::Right);
    rig.editor.setText("Холл, 1 этаж");
    rig.editor.keyDown(27); // Escape does not close it
    rig.editor.keyDown('A');
    EXPECT_TRUE(rig.editor.view().visible());
    // Typed text stays in the editor until Enter; the panel keeps its old name meanwhile.
    EXPECT_EQ(rig.panels.block(5).name(), "ZB5");
    // A second right click while open changes nothing.
    rig.editor.panelMouseDown(consoleDevice(2), MouseButton::Right);
    EXPECT_EQ(rig.editor.target(), blockDevice(5));
    EXPECT_EQ(rig.editor.view().text(), "Холл, 1 этаж");

    rig.editor.keyDown(kEnterKey);
    EXPECT_FALSE(rig.editor.view().visible());
    // Checks every device, so a rename that reached a neighbouring panel would be noticed.
    for (int d = 1; d <= kDeviceCount; ++d)
        EXPECT_EQ(rig.panels.device(d).name(),
                  d == blockDevice(5) ? std::string("Холл, 1 этаж") : deviceLayout(d).defaultName);
}

TEST(NameEditor, NamesAreTakenVerbatimEmptyOrMarkup)
{
    // An empty text really empties the name instead of restoring the default, and 300 characters
    // are not cut.
    for (const std::string& name : {std::string(), std::string("<b>x</b>"), std::string(300, 'z')}) {
        EditorRig rig;
        rig.editor.panelMouseDown(consoleDevice(9), MouseButton::Right);
        rig.editor.setText(name);
        rig.editor.keyDown(kEnterKey);
        EXPECT_EQ(rig.panels.console(9).name(), name);
    }
}

} // namespace
} // namespace darvent
