#pragma once

#include <memory>
#include <string>

namespace filesystem {

// Walks the entries of one folder that match a pattern: a Shift-JIS path
// whose last name may hold the wildcards '*' (any run of characters) and '?'
// (one character; a double-byte character counts as one). Names match
// without ASCII case; "*.*" matches every name. The entries come in
// ascending byte order of their names, "." and ".." not among them.
class CFindFile {
public:
    CFindFile();
    CFindFile(const CFindFile&) = delete;
    CFindFile& operator=(const CFindFile&) = delete;
    virtual ~CFindFile();

    // Closes an open search, starts a new one and gives the first entry's
    // name; false when nothing matches.
    bool FindFirst(const std::string& pattern, std::string& name);
    // The next entry's name; false when there is none (or no search is open).
    bool FindNext(std::string& name);
    // True also when no search was open.
    bool Close();

    // Attributes of the current entry (see platform/file/host_file.h for how
    // hidden and system map to the host).
    bool IsDirectory() const;
    bool IsHidden() const;
    bool IsSystem() const;

    class CImpl;

private:
    std::unique_ptr<CImpl> m_impl;
};

}  // namespace filesystem
