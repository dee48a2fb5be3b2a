#pragma once

#include <string>

// How a path of the system names a host path.
//
// The system speaks Shift-JIS paths with backslashes and compares names
// without case; the host speaks UTF-8 paths with '/' and is case-sensitive.
// Mapping:
// - The path is converted from Shift-JIS (code page 932) to UTF-8; a path
//   that does not convert names nothing. '\' and '/' both separate names (a
//   0x5C trail byte of a double-byte character is part of its character).
// - A leading separator starts at the host root. A drive prefix ("C:") means
//   the same: the host has no drives, so the prefix is dropped and the rest
//   starts at the root. Any other path is relative to the current folder.
// - "." and empty names are skipped; ".." drops the name before it (at the
//   root it stays at the root), as the original platform did, without looking
//   at links.
// - Each name of the path that exists is found whatever its ASCII case: a name
//   that exists exactly as given wins, otherwise the folder is searched for
//   names equal but for 'A'-'Z' / 'a'-'z' (the smallest in byte order when
//   several qualify). From the first name that does not exist on, the names
//   are kept as given, so a new file keeps its case and lands in the existing
//   folder whatever case its folders were given in.
// Host paths given back to the system (the current folder, known folders,
// folder listings) are converted the other way: '/' becomes '\' and UTF-8
// becomes Shift-JIS; a host name that Shift-JIS cannot hold, or that contains
// a backslash, cannot be given back. Nor can one that holds a yen sign (U+00A5)
// or an overline (U+203E): code page 932 would write them as its 0x5C and 0x7E,
// the backslash and the tilde, and so name another file.
namespace platform::file {

// The host path for a path of the system, whether or not it exists; "" when
// the path is empty, does not convert, or the current folder is unknown.
std::string ResolvePath(const std::string& sjisPath);

// A path of the system as the host writes it, for texts shown to the player
// (Shift-JIS, as the system's texts are): the host path it names
// (ResolvePath: '/' separators, no drive, the names' case as found) turned
// back into Shift-JIS. A yen sign or overline of a host name shows as the
// full-width "￥" or "￣", never as the 0x5C or 0x7E that would read as a
// separator or a tilde. A path that names nothing (it does not convert)
// comes back with its separators written as '/' and nothing else changed.
std::string HostPathText(const std::string& sjisPath);

// An absolute host path as a system path ("/home/a" -> "\home\a"). False when
// it cannot be represented.
bool HostPathToSjis(const std::string& hostPath, std::string& sjisPath);

// A single host name (no separators) in Shift-JIS; false when it cannot be
// represented.
bool HostNameToSjis(const std::string& hostName, std::string& sjisName);

// The process's current folder as a system path.
bool GetCurrentFolder(std::string& sjisPath);
// Makes the folder the process's current folder.
bool SetCurrentFolder(const std::string& sjisPath);

}  // namespace platform::file
