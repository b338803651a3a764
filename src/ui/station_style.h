// The station's look: dark grey panels, white text, the DejaVu Sans face, on Qt's Fusion
// style, set through the application's palette and font. Not a style sheet: a style sheet
// over the main window gives every one of its thousands of controls a style of its own and
// a cache of rendering rules, about half of the program's memory. Taking the look also gives
// Qt's own texts (dialogs, edit menus) in Russian.
#pragma once

class QApplication;

namespace darvent {

void applyStationLook(QApplication& app);

} // namespace darvent
