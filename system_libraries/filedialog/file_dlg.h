#pragma once

#include <cstddef>
#include <string>

#include "platform/handles.h"

namespace filedialog {

// The dialog object: an owner, a title, a first folder, a proposed name and a
// filter list of (display name, pattern) pairs, each with its zero byte, in
// buffers of the sizes below; the kind (open or save) decides the flags.
class CFileDlg {
public:
    static constexpr std::size_t kFileNameBytes = 512;
    static constexpr std::size_t kFolderBytes = 260;
    static constexpr std::size_t kFilterBytes = 1024;

    explicit CFileDlg(bool save) : m_save(save) {}
    virtual ~CFileDlg() = default;

    void SetOwner(platform::WindowHandle owner) { m_owner = owner; }
    void SetTitle(const std::string& title) { m_title = title; }
    // False, keeping the folder, when it does not fit its buffer with its zero.
    bool SetFolder(const std::string& folder);
    // False, keeping the name, when it does not fit its buffer with its zero.
    bool SetFileName(const std::string& name);
    // Appends both texts with their zeros after the bytes in use; false when
    // they would not fit with the list's closing zero.
    bool AddFilter(const std::string& name, const std::string& pattern);
    // Shows the dialog; true when the person confirmed: GetFileName() is then
    // the chosen path. A chosen path that does not fit the buffer gives false.
    bool Show();

    const std::string& GetFileName() const { return m_fileName; }
    // The filter buffer in use: pairs of zero-terminated texts.
    const std::string& GetFilter() const { return m_filter; }

private:
    bool m_save;
    platform::WindowHandle m_owner = platform::kNoWindow;
    std::string m_title;
    std::string m_folder;
    std::string m_fileName;
    std::string m_filter;
};

// Adds a (display name, pattern) pair to the dialog's filter list.
inline bool AddFilter(CFileDlg& dialog, const std::string& name, const std::string& pattern) {
    return dialog.AddFilter(name, pattern);
}

}  // namespace filedialog
