#pragma once

#include <string>

// Names of archives and of their entries.
namespace qpkfactory {

// Every single-byte '/' becomes '\'; double-byte characters are copied whole.
std::string ToBackslash(const std::string& name);

// The lookup key of an entry name: the extension cut (only a '.' after the last
// '\' counts), ASCII letters lower-cased, '/' turned into '\'.
std::string MakeKey(const std::string& name);

// The full path of an archive file: the game folder, then the name with its
// extension replaced by ".qpk". False when the name would leave the game folder
// (a ".." segment, a drive prefix or a leading separator).
bool MakeArchivePath(const std::string& name, std::string& path);

}  // namespace qpkfactory
