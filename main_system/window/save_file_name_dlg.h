#pragma once

#include <cstddef>
#include <string>

#include "platform/dialog/save_file_dialog.h"
#include "platform/handles.h"

namespace win32only {

// The save-file dialog of the screenshots: a filter list of (description,
// pattern) pairs and a file name that follows the chosen type.
class CSaveFileNameDlg : private platform::dialog::ISaveFileTypeChange {
public:
    static constexpr std::size_t kFileNameBytes = 260;
    static constexpr std::size_t kFilterBytes = 1024;

    CSaveFileNameDlg() { Init(); }
    virtual ~CSaveFileNameDlg() = default;

    // Empties the name and the filters; the first filter is chosen.
    void Init();
    // Appends the description and the pattern, each with its 0 byte; false
    // when the filter buffer cannot hold them.
    bool AddFilter(const char* pattern, const char* description);
    // What the dialog does when the person picks another type: the typed
    // path's file name without its extension, then ".bmp" for index 1, ".jpg"
    // for index 2, nothing for others.
    static std::string TypeChangedName(const std::string& typedPath, int filterIndex);

    // Proposes a path (cut to the 260-byte buffer, never inside a character).
    void SetFileName(const std::string& path);
    // Shows the dialog (headless: one "[box] " line and OK with the proposed
    // name). True on OK: GetFileName() is the chosen path.
    bool Show(platform::WindowHandle owner);

    const std::string& GetFileName() const { return m_fileName; }
    int GetFilterIndex() const { return m_filterIndex; }
    // The type chosen when the dialog opens (1-based).
    void SetFilterIndex(int index) { m_filterIndex = index; }
    std::size_t GetFilterBytes() const { return m_filterBytes; }

private:
    std::string OnTypeChange(const std::string& typedName, int filterIndex) override;

    std::string m_fileName;
    std::string m_filter;  // description\0pattern\0 ...
    std::size_t m_filterBytes = 0;
    int m_filterIndex = 1;
};

}  // namespace win32only
