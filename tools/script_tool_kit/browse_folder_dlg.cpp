#include "tools/script_tool_kit/browse_folder_dlg.h"

#include "platform/dialog/folder_dialog.h"

namespace dpanalysis {

bool CBrowseFolderDlg::Show(platform::WindowHandle owner, const std::string& title, const std::string&,
                            const std::string& initialFolder) {
    platform::dialog::FolderDialogRequest request;
    request.owner = owner;
    // The texts go through buffers of 260 bytes, the longest path there is.
    request.title = title.substr(0, 259);
    request.initialFolder = initialFolder;
    std::string chosen;
    if (!platform::dialog::ShowFolderDialog(request, chosen))
        return false;
    m_path = chosen.substr(0, 259);
    return true;
}

}  // namespace dpanalysis
