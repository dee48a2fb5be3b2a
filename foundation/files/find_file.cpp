/*
 * Reads a folder in one go, keeps the names that match a wildcard pattern, sorts them and hands
 * them out one at a time. FindFirst fills the list in CImpl; FindNext and the attribute queries
 * then work on an index into it, so later changes on disk are not seen. Without a successful
 * FindFirst there is no current entry, and Close or another FindFirst discards the list.
 */
#include "foundation/files/find_file.h"

#include <algorithm>
#include <vector>

#include "foundation/text/path_functions.h"
#include "platform/file/host_file.h"

namespace filesystem {

// The open search: the matching entries, read at once, and the current one.
class CFindFile::CImpl {
public:
    std::vector<platform::file::FolderEntry> m_entries;
    std::size_t m_current = 0;
    bool m_open = false;

    // Null when no search is open, which makes the attribute queries answer false. The pointer is
    // good only until the list is cleared or replaced.
    const platform::file::FolderEntry* Current() const {
        return m_open && m_current < m_entries.size() ? &m_entries[m_current] : nullptr;
    }
};

namespace {

// One Shift-JIS character from position i: its bytes, the ASCII letters folded.
std::string CharAt(const std::string& s, std::size_t i) {
    // The second byte of a double-byte character can have the value of an ASCII letter, such as
    // 0x41, so both bytes stay together. A lead byte that ends the text is taken alone.
    const std::size_t width =
        common::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    return common::ToLower(s.substr(i, width));
}

std::vector<std::string> SplitChars(const std::string& s) {
    std::vector<std::string> chars;
    // The step is the size of the character just pushed, so folding must not change its length.
    for (std::size_t i = 0; i < s.size(); i += chars.back().size())
        chars.push_back(CharAt(s, i));
    return chars;
}

// Wildcard match with a single backtrack point: the last '*' seen.
bool MatchesPattern(const std::string& pattern, const std::string& name) {
    // The general match below would demand a dot in the name; this case also accepts names without
    // one.
    if (pattern == "*.*")
        return true;
    const auto p = SplitChars(pattern);
    const auto n = SplitChars(name);
    std::size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == "*") {
            // The star first stands for no characters; its place and the name position are kept
            // for a retry.
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == "?" || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (starP != std::string::npos) {
            // On a mismatch the last star takes one more character and matching resumes after it.
            // With "*ab" and "aab" the first try fails at the second "a"; the star then takes the
            // first "a" and "ab" matches.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so stars left over stand for nothing: "a*" matches "a".
    while (pi < p.size() && p[pi] == "*")
        ++pi;
    return pi == p.size();
}

}  // namespace

CFindFile::CFindFile() : m_impl(std::make_unique<CImpl>()) {}

CFindFile::~CFindFile() {
    Close();
}

bool CFindFile::FindFirst(const std::string& pattern, std::string& name) {
    if (!Close())
        return false;
    // A bare name searches the current folder.
    const std::string directory = common::GetDirectoryName(pattern);
    const std::string folder = directory.empty() ? std::string(".") : directory;
    const std::string namePattern = common::GetFileName(pattern);

    std::vector<platform::file::FolderEntry> entries;
    if (!platform::file::ListFolder(folder, entries))
        return false;
    std::erase_if(entries, [&](const auto& entry) { return !MatchesPattern(namePattern, entry.name); });
    if (entries.empty())
        return false;
    // std::string compares bytes as unsigned, so names starting with a double-byte character come
    // after ASCII ones.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });

    // Set only once a match is known, so each failure above leaves the search closed and `name`
    // unchanged.
    m_impl->m_entries = std::move(entries);
    m_impl->m_current = 0;
    m_impl->m_open = true;
    name = m_impl->m_entries.front().name;
    return true;
}

bool CFindFile::FindNext(std::string& name) {
    // At the last entry the index stays put, so the attribute queries still describe that entry.
    if (!m_impl->m_open || m_impl->m_current + 1 >= m_impl->m_entries.size())
        return false;
    ++m_impl->m_current;
    name = m_impl->m_entries[m_impl->m_current].name;
    return true;
}

bool CFindFile::Close() {
    m_impl->m_entries.clear();
    m_impl->m_current = 0;
    m_impl->m_open = false;
    return true;
}

bool CFindFile::IsDirectory() const {
    const auto* entry = m_impl->Current();
    return entry != nullptr && entry->isDirectory;
}

bool CFindFile::IsHidden() const {
    const auto* entry = m_impl->Current();
    return entry != nullptr && entry->hidden;
}

bool CFindFile::IsSystem() const {
    const auto* entry = m_impl->Current();
    return entry != nullptr && entry->system;
}

}  // namespace filesystem
