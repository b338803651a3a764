// What the player shows: the playlist box, the volume track bar, the play-time labels and
// level meter under the playlist, and the pause and delay track bars of the settings tab.
#pragma once

#include <string>
#include <vector>

#include "core/audio/level_meter.h"
#include "core/common/property.h"

namespace darvent {

namespace player_text {
inline constexpr const char* kFileMissing = "Файл не существует";
inline constexpr const char* kLoadFailed = "Ошибка загрузки Файла";
inline constexpr const char* kPlayFailed = "Ошибка воспроизведения файла";
inline constexpr const char* kWrongVersion = "Не корректная версия BASS.DLL";
inline constexpr const char* kInitFailed = "Ошибка инициализация аудио";
inline constexpr const char* kOpenTitle = "Выбрать сообщения";
inline constexpr const char* kOpenFilterName = "mp3";
inline constexpr const char* kOpenPattern = "*.mp3";
inline constexpr const char* kPlaylistCaption = "PLAY LIST";
inline constexpr const char* kVolumeCaption = "VOLUME";
inline constexpr const char* kElapsedCaption = "Текущее время";
inline constexpr const char* kTotalCaption = "Общее время";
inline constexpr const char* kZeroTime = "00:00:00 ";
} // namespace player_text

// Items of `PopupMenu1`, in menu order.
enum class PlaylistMenuItem { PlayFile, StopPlayback, AddFiles, RemoveFile, ClearList };
inline constexpr const char* kPlaylistMenuTexts[] = {
    "Воспроизвести файл", "Остановить воспроизведение", "Добавить файл", "Удалить файл", "Очистить список файлов",
};

inline constexpr int kVolumeMax = 20;
inline constexpr int kVolumeInitial = 10;
inline constexpr int kPauseDelayMin = 1;
inline constexpr int kPauseDelayMax = 10;
inline constexpr int kPauseInitial = 1;
inline constexpr int kDelayInitial = 2;

// Captions of the pause and delay track bars.
std::string pauseMessageCaption(int seconds);
std::string delayPlayCaption(int seconds);

struct PlayerView {
    Property<std::vector<std::string>> playlistLines; // "k - name" lines
    Property<int> playlistSelection{-1};              // selected line, -1 = none
    Property<bool> playlistEnabled{true};
    // One per line: its file was not there when last looked for (drawn red, the line marked).
    // Set before the lines, so a new list is drawn with its own marks.
    Property<std::vector<bool>> playlistMissing;
    Property<int> volume{kVolumeInitial}; // 0 ... 20
    Property<bool> volumeEnabled{true};
    Property<std::string> elapsedTime{std::string(player_text::kZeroTime)};
    Property<std::string> totalTime{std::string(player_text::kZeroTime)};
    Property<MeterFrame> levelMeter;
    Property<int> messagePauseSeconds{kPauseInitial};
    Property<int> playDelaySeconds{kDelayInitial};
    Property<std::string> pauseCaption{pauseMessageCaption(kPauseInitial)};
    Property<std::string> delayCaption{delayPlayCaption(kDelayInitial)};
};

} // namespace darvent
