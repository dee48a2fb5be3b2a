#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/handles.h"

// The save-file dialog: a folder listing, a file name, and a list of file
// types. Drawn with Dear ImGui by the desktop module. Window thread only.
namespace platform::dialog {

// What the caller does when the person picks another file type.
class ISaveFileTypeChange {
public:
    // The name to show for `typedName` (Shift-JIS, without folder) under
    // the 1-based filter index.
    virtual std::string OnTypeChange(const std::string& typedName, int filterIndex) = 0;

protected:
    ~ISaveFileTypeChange() = default;
};

struct SaveFileRequest {
    WindowHandle owner = kNoWindow;
    std::vector<std::pair<std::string, std::string>> filters;  // description, pattern ("*.bmp"); Shift-JIS
    int filterIndex = 1;                                       // 1-based
    std::string path;                                          // proposed: folder and name, Shift-JIS
    ISaveFileTypeChange* typeChange = nullptr;                 // may be null
    bool overwritePrompt = true;
};

// True when the person chose a name: `path` then holds the chosen system
// path and `filterIndex` the type chosen. False on Cancel.
// Headless, under a CBoxRecorder, or without a screen: writes "[box] " and
// the proposed path, and answers OK with it (a queued answer of 2 cancels).
bool ShowSaveFileDialog(SaveFileRequest& request);

}  // namespace platform::dialog
