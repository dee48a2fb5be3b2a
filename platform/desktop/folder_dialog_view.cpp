/*
 * Lets the user walk the directory tree one level at a time. The folder reached so far and the
 * list of its sub-folders are locals that the frame callback changes, and they must change
 * together: each move is followed by a fresh call to Folders. The path is written to the request
 * only after OK.
 */
#include "platform/desktop/folder_dialog_view.h"

#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/desktop/chooser_window.h"

namespace platform::dialog {
namespace {

namespace fs = std::filesystem;

// Names starting with a dot are left out. A folder that cannot be opened gives an empty list, so
// the user can still go back up.
std::vector<std::string> Folders(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item :
         fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, error)) {
        const std::string name = item.path().filename().string();
        if (!name.empty() && name[0] != '.' && item.is_directory(error))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A true result means only that the window was shown; `chosen` tells OK from Cancel or closing.
bool RunFolderDialog(FolderChooserRequest& request, bool& chosen) {
    const std::string caption = request.title.empty() ? std::string("フォルダの参照") : request.title;
    std::error_code error;
    fs::path folder = !request.path.empty() && fs::is_directory(request.path, error)
                          ? fs::path(request.path)
                          : fs::current_path(error);
    std::vector<std::string> names = Folders(folder);
    chosen = false;
    bool closed = false;
    const bool shown = RunChooserWindow(
        caption, 460, 380, request.owner, "##folder",
        [&] {
            ImGui::TextUnformatted(caption.c_str());
            ImGui::TextUnformatted(folder.string().c_str());
            // At the root the button does nothing.
            if (ImGui::Button("..") && folder.has_parent_path() && folder != folder.root_path()) {
                folder = folder.parent_path();
                names = Folders(folder);
            }
            if (ImGui::BeginListBox("##folders", ImVec2(-1, 260))) {
                for (const std::string& name : names) {
                    if (ImGui::Selectable(("[" + name + "]").c_str(), false)) {
                        folder /= name;
                        names = Folders(folder);
                        // The loop must stop here, as the list it runs over has just been
                        // replaced.
                        break;
                    }
                }
                ImGui::EndListBox();
            }
            if (ImGui::Button("OK", ImVec2(80, 0))) {
                chosen = true;
                return true;
            }
            ImGui::SameLine();
            return ImGui::Button("キャンセル", ImVec2(80, 0));
        },
        closed);
    if (!shown)
        return false;
    if (chosen)
        request.path = folder.string();
    return true;
}

}  // namespace platform::dialog
