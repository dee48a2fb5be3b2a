/*
 * Answers a script's file and folder requests. HLLDispatch looks the op up in the function table;
 * its adapter reads the argument slots, calls the matching function here, then writes ref slots
 * and a bool result. Functions that delete, create or write ask IsWritableScriptPath first, and
 * the platform call runs only when that passes.
 */
#include "system_libraries/fileoperation/file_operation.h"

#include <climits>
#include <cstdint>

#include "foundation/files/file_functions.h"
#include "foundation/files/find_file.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/string_wrapper.h"
#include "platform/file/host_entry.h"
#include "script_vm/vm_interface.h"
#include "system_libraries/fileoperation/delete_folder.h"
#include "system_libraries/fileoperation/script_write_path.h"

namespace fileoperation {

namespace {

using platform::file::EntryKind;

// The kind of the first entry a directory search for the path finds (the
// last name may hold wildcards); links are entries of their own.
EntryKind FindFirstKind(const std::string& path) {
    // The search yields a bare name, so the directory part of the path is put back before the kind
    // is asked. For "save\*.dat" finding "a.dat", the kind is that of "save\a.dat".
    filesystem::CFindFile find;
    std::string name;
    if (!find.FindFirst(path, name))
        return EntryKind::None;
    return platform::file::GetEntryKind(common::GetDirectoryName(path) + name);
}

}  // namespace

// Only the first match decides: when a wildcard finds a folder first, the answer is false even if
// a file matches too.
bool ExistsFile(const std::string& path) {
    return FindFirstKind(path) == EntryKind::File;
}

bool ExistsFolder(const std::string& path) {
    return FindFirstKind(path) == EntryKind::Folder;
}

bool DeleteFile(const std::string& path) {
    // The order matters: && keeps a refused path from reaching the delete.
    return IsWritableScriptPath(path) && platform::file::DeleteNonFolder(path);
}

bool CopyFile(const std::string& destination, const std::string& source) {
    // Only the destination is confined. The platform call takes the source first, the reverse of
    // this function's parameters.
    return IsWritableScriptPath(destination) && platform::file::CopyRegularFile(source, destination);
}

bool GetFileTime(const std::string& path, TimeKind kind, FileTime& time) {
    // Cleared before anything can fail, so a caller that ignores the result reads zeros and no
    // older time.
    time = FileTime();
    const platform::file::EntryTime which = kind == TimeKind::Creation ? platform::file::EntryTime::Creation
                                            : kind == TimeKind::LastAccess
                                                ? platform::file::EntryTime::LastAccess
                                                : platform::file::EntryTime::LastWrite;
    std::tm local{};
    if (!platform::file::GetFileLocalTime(path, which, local))
        return false;
    // std::tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.weekday = local.tm_wday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    // A leap second reads as the last second of its minute.
    time.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return true;
}

bool GetFileSize(const std::string& path, int& size) {
    size = 0;
    std::uint64_t bytes = 0;
    bool readable = false;
    if (!platform::file::GetNonFolderSize(path, bytes, readable))
        return false;
    // An entry that exists but cannot be read still gives true, with size 0. The cap keeps the
    // cast to int in range.
    if (readable)
        size = bytes > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(bytes);
    return true;
}

bool CreateFolder(const std::string& path) {
    // The trailing backslash goes first, so the path that is checked is the very one created.
    const std::string folder = common::RemoveLastBackslash(path);
    return IsWritableScriptPath(folder) && filesystem::CreateFolder(folder);
}

bool DeleteFolder(const std::string& path) {
    // Two guards apply: the path must be writable for scripts, and Delete itself refuses roots.
    return IsWritableScriptPath(path) && CDeleteFolder().Delete(path);
}

bool GetFileList(const std::string& folder, std::vector<std::string>& names) {
    return platform::file::ListFolderNames(folder, false, names);
}

bool GetFolderList(const std::string& folder, std::vector<std::string>& names) {
    return platform::file::ListFolderNames(folder, true, names);
}

namespace {

using kolm3vm::CLibraryCall;

// The operation is a template argument, so each instance is a plain function whose address fits
// the table. It serves operations that take one path and give a bool.
template <bool (*Operation)(const std::string&)>
void AnswerWithPath(const CLibraryCall& call) {
    call.SetBool(Operation(call.Text(0)));
}

// Slot 0 is the destination and slot 1 the source.
void CopyFileCall(const CLibraryCall& call) {
    call.SetBool(CopyFile(call.Text(0), call.Text(1)));
}

// Slots 1 to 7 receive the calendar fields, all 0 when the time cannot be read.
template <TimeKind Kind>
void FileTimeCall(const CLibraryCall& call) {
    FileTime time;
    const bool ok = GetFileTime(call.Text(0), Kind, time);
    // The order here fixes which slot gets which field: slot 0 holds the path, so fields[0], the
    // year, goes to slot 1 and the second to slot 7.
    const int fields[] = {time.year, time.month, time.day, time.weekday, time.hour, time.minute, time.second};
    for (int i = 0; i < 7; ++i)
        call.SetRefInt(i + 1, fields[i]);
    call.SetBool(ok);
}

void FileSizeCall(const CLibraryCall& call) {
    int size = 0;
    // The size slot is written on failure too, with the 0 that GetFileSize sets first.
    const bool ok = GetFileSize(call.Text(0), size);
    call.SetRefInt(1, size);
    call.SetBool(ok);
}

// Sizes the script's array to the list and copies each name into its element. A null array, a
// failed Alloc or a missing element gives false; elements set before that keep their new text.
bool FillArray(IVMArray* array, const std::vector<std::string>& names) {
    if (!array)
        return false;
    const int count = static_cast<int>(names.size());
    // Alloc takes a list of dimension sizes; this is one dimension. An empty list still calls it,
    // with size 0.
    if (!array->Alloc(&count, 1))
        return false;
    for (int i = 0; i < count; ++i) {
        IString* element = array->GetString(i);
        if (!element)
            return false;
        element->Set(names[static_cast<std::size_t>(i)].c_str());
    }
    return true;
}

// The names into the string array of slot 1.
template <bool (*List)(const std::string&, std::vector<std::string>&)>
void ListCall(const CLibraryCall& call) {
    std::vector<std::string> names;
    // A folder that cannot be read lists nothing, as an empty one does.
    List(call.Text(0), names);
    // The result tells whether the array was filled, not whether the folder could be read.
    call.SetBool(FillArray(call.Array(1), names));
}

// Ties each op number to its script name and adapter. An adapter's slot use must agree with the
// arguments the script passes for that op.
constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "ExistsFile", &AnswerWithPath<&ExistsFile>},
    {1, "DeleteFile", &AnswerWithPath<&DeleteFile>},
    {2, "CopyFile", &CopyFileCall},
    {3, "GetCreationTime", &FileTimeCall<TimeKind::Creation>},
    {4, "GetLastAccessTime", &FileTimeCall<TimeKind::LastAccess>},
    {5, "GetLastWriteTime", &FileTimeCall<TimeKind::LastWrite>},
    {6, "GetFileSize", &FileSizeCall},
    {7, "ExistsFolder", &AnswerWithPath<&ExistsFolder>},
    {8, "CreateFolder", &AnswerWithPath<&CreateFolder>},
    {9, "DeleteFolder", &AnswerWithPath<&DeleteFolder>},
    {10, "GetFileList", &ListCall<&GetFileList>},
    {11, "GetFolderList", &ListCall<&GetFolderList>},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace fileoperation
