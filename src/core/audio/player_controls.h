// What the player's controls may ask of it: the three buttons, the playlist and its menu,
// the volume track bar and the pause and delay track bars of the settings tab.
#pragma once

namespace darvent {

enum class PlaylistMenuItem;

class PlayerControls {
public:
    virtual ~PlayerControls() = default;
    virtual void pressPlay() = 0;                 // SpeedButton1
    virtual void pressPauseResume() = 0;          // SpeedButton3
    virtual void pressStop() = 0;                 // SpeedButton2
    virtual void selectEntry(int index) = 0;      // a click or keyboard selection in ListBox1
    virtual void menu(PlaylistMenuItem item) = 0; // PopupMenu1
    virtual void setVolumePosition(int position) = 0;
    virtual void setMessagePause(int seconds) = 0;
    virtual void setPlayDelay(int seconds) = 0;
};

} // namespace darvent
