#pragma once

#include <string>

#include "platform/handles.h"

namespace dpanalysis {

// The folder chooser of the tools: folders only, opened on an initial folder.
class CBrowseFolderDlg {
public:
    virtual ~CBrowseFolderDlg() = default;

    // True when a folder was chosen: m_path then holds it (Shift-JIS). The
    // display name is the chooser's label for the chosen folder, which the
    // tools do not read.
    bool Show(platform::WindowHandle owner, const std::string& title, const std::string& displayName,
              const std::string& initialFolder);

    std::string m_path;
};

// The holder of a main window's status bar: other windows write their status
// text by sending it platform::window::statusbar::kSetText.
class CStatusWnd {
public:
    virtual ~CStatusWnd() = default;
    platform::WindowHandle m_window = platform::kNoWindow;
};

}  // namespace dpanalysis
