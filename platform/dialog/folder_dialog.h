#pragma once

#include <string>

#include "platform/handles.h"

// The folder chooser: folders only, opened on an initial folder. Drawn with
// Dear ImGui by the desktop module. Window thread only.
namespace platform::dialog {

struct FolderDialogRequest {
    WindowHandle owner = kNoWindow;
    std::string title;          // Shift-JIS: the line above the folders
    std::string initialFolder;  // Shift-JIS system path; empty: the current folder
};

// True when the person chose a folder: `chosen` then holds its system path
// (Shift-JIS). False on Cancel or when no chooser could be shown.
// Headless, under a CBoxRecorder, or without a screen: writes one "[box] "
// line (the title, and the initial folder on a line of its own when one was
// given) and answers with the initial folder, or Cancel without one; a path
// queued with CBoxRecorder::QueuePath is chosen instead, a queued answer of
// 2 cancels.
bool ShowFolderDialog(const FolderDialogRequest& request, std::string& chosen);

}  // namespace platform::dialog
