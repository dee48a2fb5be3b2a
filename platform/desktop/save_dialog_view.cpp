/*
 * Lets the user browse folders and settle on one path, to open or to save, through a chooser
 * window that calls back into this code to draw its contents. The folder, name, type index and
 * flags live as locals of RunSaveDialog and are captured by reference, so they carry over from one
 * drawing to the next. List reads the disk only at the start and when the folder or type changes.
 * The request's path and type are written back only after a confirmed choice, so a cancelled
 * dialog leaves both as they came.
 */
#include "platform/desktop/save_dialog_view.h"

#include <fnmatch.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/desktop/chooser_window.h"

namespace platform::dialog {
namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string name;
    bool folder = false;
};

// Names starting with a dot are left out. Folders skip the pattern, so that the user can still
// walk into them whatever type is chosen. An empty pattern keeps every file, and case is ignored:
// "*.txt" also takes "A.TXT".
std::vector<Entry> List(const fs::path& folder, const std::string& pattern) {
    std::vector<Entry> entries;
    // With an error code passed, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& item :
         fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, error)) {
        const std::string name = item.path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        const bool folder = item.is_directory(error);
        if (!folder && !pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            continue;
        entries.push_back({name, folder});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Names compare byte by byte, so "Z" comes before "a" within each group.
        return a.folder != b.folder ? a.folder : a.name < b.name;
    });
    return entries;
}

}  // namespace

bool RunSaveDialog(SaveDialogRequest& request, ISaveDialogHooks& hooks, bool& chosen) {
    const fs::path proposed(request.path);
    // "/tmp/a.txt" starts in /tmp with the name a.txt; a bare "a.txt" starts in the current
    // directory.
    fs::path folder = proposed.has_parent_path() ? proposed.parent_path() : fs::current_path();
    std::string name = proposed.filename().string();
    // The index counts from 1. With three filters 0 becomes 1 and 9 becomes 3; with none it stays
    // 1 and pattern() never uses it.
    int index =
        std::clamp(request.filterIndex, 1, std::max<int>(1, static_cast<int>(request.filters.size())));
    const auto pattern = [&] {
        return request.filters.empty() ? std::string() : request.filters[index - 1].second;
    };
    std::vector<Entry> entries = List(folder, pattern());
    bool done = false;
    bool askOverwrite = false;
    bool missing = false;  // open mode: the name typed names no file
    bool closed = false;
    const bool shown = RunChooserWindow(
        request.title, 560, 380, request.owner, "##save",
        [&] {
            ImGui::TextUnformatted(folder.string().c_str());
            if (ImGui::Button("..") && folder.has_parent_path()) {
                folder = folder.parent_path();
                entries = List(folder, pattern());
            }
            if (ImGui::BeginListBox("##entries", ImVec2(-1, 250))) {
                for (const Entry& entry : entries) {
                    const std::string label = entry.folder ? "[" + entry.name + "]" : entry.name;
                    if (ImGui::Selectable(label.c_str(), !entry.folder && entry.name == name)) {
                        if (entry.folder) {
                            folder /= entry.name;
                            entries = List(folder, pattern());
                            // The list being walked has just been replaced, so the loop's
                            // iterators are no longer valid: leave at once.
                            break;
                        }
                        name = entry.name;
                    }
                }
                ImGui::EndListBox();
            }
            ImGui::SetNextItemWidth(-1);
            ImGui::InputText("##name", &name);
            if (!request.filters.empty()) {
                ImGui::SetNextItemWidth(-1);
                if (ImGui::BeginCombo("##type", request.filters[index - 1].first.c_str())) {
                    for (int i = 1; i <= static_cast<int>(request.filters.size()); ++i) {
                        if (ImGui::Selectable(request.filters[i - 1].first.c_str(), i == index) &&
                            i != index) {
                            index = i;
                            // The hook gets the name with the new index, and what it returns
                            // replaces the name field.
                            name = hooks.OnTypeChange(name, index);
                            entries = List(folder, pattern());
                        }
                    }
                    ImGui::EndCombo();
                }
            }
            if (askOverwrite) {
                ImGui::TextUnformatted((name + " は既に存在します。上書きしますか？").c_str());
                if (ImGui::Button("はい")) {
                    chosen = true;
                    done = true;
                }
                ImGui::SameLine();
                if (ImGui::Button("いいえ"))
                    askOverwrite = false;
            } else {
                if (missing)
                    ImGui::TextUnformatted((name + " が見つかりません。").c_str());
                if (ImGui::Button(request.openMode ? "開く" : "保存", ImVec2(80, 0)) && !name.empty()) {
                    std::error_code error;
                    if (request.openMode) {
                        // A folder or an absent name keeps the dialog open with the message shown;
                        // only a regular file ends it.
                        missing = !fs::is_regular_file(folder / name, error);
                        chosen = done = !missing;
                    } else if (request.overwritePrompt && fs::exists(folder / name, error)) {
                        // Nothing is decided yet: from the next drawing on, the question stands in
                        // place of the two buttons, and its "no" brings them back.
                        askOverwrite = true;
                    } else {
                        chosen = true;
                        done = true;
                    }
                }
                ImGui::SameLine();
                if (ImGui::Button("キャンセル", ImVec2(80, 0))) {
                    chosen = false;
                    done = true;
                }
            }
            return done;
        },
        closed);
    if (!shown)
        return false;
    // Closing the window counts as cancelling, whatever the buttons had set.
    if (closed)
        chosen = false;
    if (chosen) {
        request.path = (folder / name).string();
        request.filterIndex = index;
    }
    return true;
}

}  // namespace platform::dialog
