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
// the proposed path, and answers OK with it (a queued answer of 2 cancels;
// a path queued with CBoxRecorder::QueuePath is taken as the chosen one).
bool ShowSaveFileDialog(SaveFileRequest& request);

// An open or save dialog with a title and a first folder, as the script
// libraries ask for it. Texts in Shift-JIS.
struct FileDialogRequest {
    WindowHandle owner = kNoWindow;
    std::string title;                                         // empty: the dialog's own
    std::string folder;                                        // first folder; empty: the current one
    std::string name;                                          // proposed file name (or a path)
    std::vector<std::pair<std::string, std::string>> filters;  // description, pattern
    bool open = false;                                         // open: only an existing file is accepted
    bool overwritePrompt = true;                               // save: asks before replacing a file
};

// True when the person chose a file: `chosen` then holds its system path.
// False on Cancel or when no dialog could be shown.
// Headless, under a CBoxRecorder, or without a screen: writes "[box] " and
// the proposed path (the folder joined to the name; the folder alone without
// a name) and answers OK with it, or Cancel when no name was proposed (a queued answer of 2 cancels too;
// a queued path is chosen with OK).
bool ShowFileDialog(const FileDialogRequest& request, std::string& chosen);
// The last request ShowFileDialog received in this process (for tests).
FileDialogRequest LastFileDialogRequest();

}  // namespace platform::dialog
