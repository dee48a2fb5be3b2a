#pragma once

#include <string>

namespace filesystem {

// The base folder: the game folder, set once at start-up and read by
// `CFilePath::SetBaseFolder` and every part that opens game files.
void SetBaseFolderPath(const std::string& path);
std::string GetBaseFolderPath();

// One Shift-JIS path with backslash separators (only single-byte 0x5C
// counts as a backslash).
class CFilePath {
public:
    CFilePath() = default;
    explicit CFilePath(const std::string& path) : m_path(path) {}
    virtual ~CFilePath() = default;

    const std::string& GetPath() const { return m_path; }

    // These replace the path, then drop a trailing backslash.
    void SetBaseFolder();
    void SetExecutablePath();
    // The user's documents / application-data folder (created when missing);
    // the base folder when the host cannot tell it.
    void SetMyDocumentsFolder();
    void SetAppDataFolder();

    // Appends a backslash unless the path is empty or already ends in one.
    void AddLastBackslash();
    // Drops one trailing backslash, except from a drive root such as "C:\"
    // or the host's root "\".
    void RemoveLastBackslash();
    // AddLastBackslash, then the text.
    void Append(const std::string& text);

    // The text before the last backslash; empty when there is none.
    std::string GetFolder() const;
    // The text after the last backslash; the whole path when there is none.
    std::string GetFileName() const;
    // Index of the last backslash, or -1.
    int FindLastBackslash() const;

private:
    std::string m_path;
};

}  // namespace filesystem
