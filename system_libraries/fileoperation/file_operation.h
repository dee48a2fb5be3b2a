#pragma once

#include <string>
#include <vector>

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

// The "FileOperation" script library: tests for files and folders, deletes,
// copies, file times and sizes, folder creation, tree deletion and folder
// listings. No state between calls. Paths that are deleted, created or
// written (ops 1, 2's destination, 8, 9) must stay inside the game folder or
// the save root; the rest are reads and stay unconfined.
namespace fileoperation {

// Calendar fields of a file time; all 0 when it cannot be read.
struct FileTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int weekday = 0;  // 0 Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
};
enum class TimeKind { Creation, LastAccess, LastWrite };

bool ExistsFile(const std::string& path);
bool DeleteFile(const std::string& path);
bool CopyFile(const std::string& destination, const std::string& source);
bool GetFileTime(const std::string& path, TimeKind kind, FileTime& time);
// Sizes above 2147483647 give 2147483647.
bool GetFileSize(const std::string& path, int& size);
bool ExistsFolder(const std::string& path);
bool CreateFolder(const std::string& path);
bool DeleteFolder(const std::string& path);
bool GetFileList(const std::string& folder, std::vector<std::string>& names);
bool GetFolderList(const std::string& folder, std::vector<std::string>& names);

// The library's functions, ops 0 to 11, and their dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace fileoperation
