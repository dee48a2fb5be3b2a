/*
 * Hands script sources to the outside in two ways: ExportSourcesTo writes them as files below a
 * folder, and OpenSourceInIDE passes one file name and line to the development environment's
 * window. Both take names from the shared state by index; the export pairs each index with the
 * text at the same place in the debug information. The request must already stand in
 * m_openRequestFile and m_openRequestLine when OpenSourceInIDE runs.
 */
#include "tools/script_debugger/source_export.h"

#include <cstring>

#include "foundation/files/file_functions.h"
#include "foundation/system/file_mapping.h"
#include "foundation/text/path_functions.h"
#include "platform/dialog/debug_output.h"
#include "platform/system/outside_window.h"
#include "tools/script_debugger/shared_state.h"
#include "tools/script_tool_kit/browse_folder_dlg.h"

namespace dpanalysis {

bool ExportSourcesTo(const std::string& folder, const CDebugInfo& info) {
    const auto& texts = info.GetTexts();
    const auto count = static_cast<std::int32_t>(SharedState().m_sourceNames.size());
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name = GetSourceName(i);
        // Shift_JIS never uses the byte of '/' as the second half of a character, so a bytewise
        // replacement cannot damage a Japanese name.
        for (char& c : name)
            if (c == '/')
                c = '\\';
        std::string path;
        if (name.empty() || !filesystem::JoinInsideFolder(folder, name, path))
            continue;
        filesystem::CreateFolder(common::RemoveLastBackslash(common::GetDirectoryName(path)));
        // A name without a matching text still gets a file, of zero bytes.
        const CTextMemory* text =
            static_cast<std::size_t>(i) < texts.size() ? &texts[static_cast<std::size_t>(i)] : nullptr;
        // The raw bytes carry a NUL after them, which is not written.
        const std::size_t size = text && !text->GetRaw().empty() ? text->GetRaw().size() - 1 : 0;
        if (!filesystem::SaveFile(size ? text->GetRaw().data() : "", size, path))
            return false;
    }
    return true;
}

bool ExportSources(platform::WindowHandle owner, const CDebugInfo& info) {
    CBrowseFolderDlg dialog;
    if (!dialog.Show(owner, "", "", ""))
        return false;
    return ExportSourcesTo(dialog.m_path, info);
}

void OpenSourceInIDE(IIDEWnd* ide) {
    if (!ide)
        return;
    const platform::WindowHandle window = ide->GetHWND();
    if (window == platform::kNoWindow)
        return;
    const CSharedState& state = SharedState();
    const std::int32_t file = state.m_openRequestFile;
    if (file < 0 || static_cast<std::size_t>(file) >= state.m_sourceNames.size())
        return;
    const std::string name = GetSourceName(file);
    if (name.empty())
        return;
    const int size = static_cast<int>(name.size()) + 1;
    // The block lives until this function returns, and the send waits for the answer or the
    // timeout, so the receiver has to take the name while it handles the message.
    win32only::CFileMapping block;
    // A block of that name that exists already and cannot grow keeps its
    // smaller size: a name that does not fit is not sent cut.
    if (!block.Create(kOpenSourceBlockName, size) || block.GetSize() < size || !block.GetAddress())
        return;
    std::memcpy(block.GetAddress(), name.c_str(), static_cast<std::size_t>(size));
    const auto sent = platform::system::SendOutsideWindowMessageWithin(
        window, kOpenSourceMessage, static_cast<std::uint64_t>(state.m_openRequestLine), 0,
        platform::system::kOutsideWindowTimeoutMs);
    if (sent == platform::system::OutsideSendResult::kSilent)
        platform::dialog::WriteDebugOutput("development environment window did not answer; open request dropped");
}

}  // namespace dpanalysis
