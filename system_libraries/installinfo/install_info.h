#pragma once

#include <string>
#include <utility>
#include <vector>

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

// The "InstallInfo" script library: whether a sister product is installed,
// told by registry keys below HKEY_LOCAL_MACHINE (the registry store's HKLM
// root). The product table comes from the player's configuration,
// "InstallInfo.txt" in $XDG_CONFIG_HOME/veltorun/ (default ~/.config/veltorun/):
// UTF-8, one entry a line, the title, a tab, the key path. A line starting
// with '#' is a comment; blank lines and lines without a tab are skipped. At
// most kMaxEntries entries are read; a missing file is an empty table. The
// library has no object: the file is read at each call.
namespace installinfo {

inline constexpr int kMaxEntries = 14;

// Title and key path, both Shift-JIS.
using TableEntry = std::pair<std::string, std::string>;

// The entries of the file's text, in order; a line that is not valid UTF-8
// (or has no Shift-JIS form) is skipped.
std::vector<TableEntry> ParseTable(const std::string& text);
// The configuration file's entries; empty when it is missing.
std::vector<TableEntry> LoadTable();

// True when the title is in the table and one of its key paths (in table
// order) opens for reading; a title that is not there reaches no key.
bool IsInstalled(const std::string& title);

// The library's one function, 0, and its dispatcher: false for any other number.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace installinfo
