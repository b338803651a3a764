// What the station keeps about itself between runs (the run record, the adapters' roles)
// lives outside the station folder, which may be read-only or shared: under
// $XDG_STATE_HOME/darvent-station/ (default ~/.local/state/darvent-station/), one folder per
// station folder, named by its absolute path escaped the way systemd escapes paths
// ("/srv/darvent" -> "srv-darvent"), so two station folders never share one.
#pragma once

#include <optional>
#include <string>

namespace darvent {

// The escaped name of a station folder: '/' separators become '-', and every byte that is not
// an ASCII letter, digit, '_' or a '.' not at the start becomes "\xNN" ('-' included), so the
// name stands for one path only. A name longer than a file name may be is cut and ends in a
// hash of the whole path.
std::string escapedFolderName(const std::string& absolutePath);

// The state folder of a station folder, from the environment ($XDG_STATE_HOME, else
// $HOME/.local/state); nothing when neither is set to an absolute path. Nothing is created.
std::optional<std::string> stationStateFolder(const std::string& stationFolder);

// Creates the folder and its parents (mode 0700 for what it makes). False with the reason.
bool makeStateFolder(const std::string& folder, std::string& error);

// Writes the whole file or leaves the old one: a temporary file beside it, written, flushed
// to disk, then renamed over it and the folder flushed. False with the reason.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// A small file's bytes (at most maxBytes; a larger file or anything but a regular file is
// refused); nothing when it is missing or unreadable, with the reason unless it is missing.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes, std::string& error);

} // namespace darvent
