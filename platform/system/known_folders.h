#pragma once

#include <string>

// The user's standard folders and the running executable, as system paths
// (Shift-JIS, backslashes, no trailing backslash; see platform/file/host_path.h).
// Each reads the environment when called. False when the host cannot tell
// the folder, it cannot be created, or its path cannot be held in Shift-JIS;
// the caller then falls back to the base folder.
namespace platform::system {

// The documents folder, as `xdg-user-dir DOCUMENTS` finds it: the
// XDG_DOCUMENTS_DIR entry of $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config/user-dirs.dirs), whose value is "$HOME/..." or an absolute path;
// $HOME/Documents when there is no such entry. Created when missing.
bool GetDocumentsFolder(std::string& sjisPath);

// The application-data folder: $XDG_DATA_HOME when it is an absolute path,
// otherwise $HOME/.local/share. Created when missing.
bool GetAppDataFolder(std::string& sjisPath);

// The full path of the running executable (/proc/self/exe).
bool GetExecutablePath(std::string& sjisPath);

}  // namespace platform::system
