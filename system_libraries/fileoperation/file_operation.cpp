#include "system_libraries/fileoperation/file_operation.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "foundation/file_functions.h"
#include "foundation/find_file.h"
#include "foundation/path_functions.h"
#include "foundation/string_wrapper.h"
#include "platform/file/host_entry.h"
#include "script_vm/vm_interface.h"
#include "system_libraries/fileoperation/delete_folder.h"
#include "system_libraries/fileoperation/script_write_path.h"

namespace fileoperation {

namespace {

using kolm3vm::HLLCell;
using platform::file::EntryKind;

// The kind of the first entry a directory search for the path finds (the
// last name may hold wildcards); links are entries of their own.
EntryKind FindFirstKind(const std::string& path) {
    filesystem::CFindFile find;
    std::string name;
    if (!find.FindFirst(path, name))
        return EntryKind::None;
    return platform::file::GetEntryKind(common::GetDirectoryName(path) + name);
}

std::string TextArg(const HLLCell* arguments, int index) {
    auto* text = reinterpret_cast<IString*>(arguments[index]);
    const char* bytes = text ? text->Get() : nullptr;
    return bytes ? std::string(bytes) : std::string();
}

void PutInt(const HLLCell* arguments, int index, int value) {
    if (void* slot = reinterpret_cast<void*>(arguments[index]))
        std::memcpy(slot, &value, sizeof value);
}

bool FillArray(const HLLCell* arguments, int index, const std::vector<std::string>& names) {
    auto* array = reinterpret_cast<IVMArray*>(arguments[index]);
    if (!array)
        return false;
    const int count = static_cast<int>(names.size());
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

bool TimeOp(const HLLCell* a, TimeKind kind) {
    FileTime time;
    const bool ok = GetFileTime(TextArg(a, 0), kind, time);
    const int fields[] = {time.year, time.month, time.day, time.weekday, time.hour, time.minute, time.second};
    for (int i = 0; i < 7; ++i)
        PutInt(a, i + 1, fields[i]);
    return ok;
}

}  // namespace

bool ExistsFile(const std::string& path) {
    return FindFirstKind(path) == EntryKind::File;
}

bool ExistsFolder(const std::string& path) {
    return FindFirstKind(path) == EntryKind::Folder;
}

bool DeleteFile(const std::string& path) {
    return IsWritableScriptPath(path) && platform::file::DeleteNonFolder(path);
}

bool CopyFile(const std::string& destination, const std::string& source) {
    return IsWritableScriptPath(destination) && platform::file::CopyRegularFile(source, destination);
}

bool GetFileTime(const std::string& path, TimeKind kind, FileTime& time) {
    time = FileTime();
    const platform::file::EntryTime which = kind == TimeKind::Creation ? platform::file::EntryTime::Creation
                                            : kind == TimeKind::LastAccess
                                                ? platform::file::EntryTime::LastAccess
                                                : platform::file::EntryTime::LastWrite;
    std::tm local{};
    if (!platform::file::GetFileLocalTime(path, which, local))
        return false;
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
    if (readable)
        size = bytes > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(bytes);
    return true;
}

bool CreateFolder(const std::string& path) {
    const std::string folder = common::RemoveLastBackslash(path);
    return IsWritableScriptPath(folder) && filesystem::CreateFolder(folder);
}

bool DeleteFolder(const std::string& path) {
    return IsWritableScriptPath(path) && CDeleteFolder().Delete(path);
}

bool GetFileList(const std::string& folder, std::vector<std::string>& names) {
    return platform::file::ListFolderNames(folder, false, names);
}

bool GetFolderList(const std::string& folder, std::vector<std::string>& names) {
    return platform::file::ListFolderNames(folder, true, names);
}

bool HLLDispatch(int function, HLLCell* arguments, HLLCell* result) {
    const HLLCell* a = arguments;
    bool answer = false;
    switch (function) {
        case 0:
            answer = ExistsFile(TextArg(a, 0));
            break;
        case 1:
            answer = DeleteFile(TextArg(a, 0));
            break;
        case 2:
            answer = CopyFile(TextArg(a, 0), TextArg(a, 1));
            break;
        case 3:
            answer = TimeOp(a, TimeKind::Creation);
            break;
        case 4:
            answer = TimeOp(a, TimeKind::LastAccess);
            break;
        case 5:
            answer = TimeOp(a, TimeKind::LastWrite);
            break;
        case 6: {
            int size = 0;
            answer = GetFileSize(TextArg(a, 0), size);
            PutInt(a, 1, size);
            break;
        }
        case 7:
            answer = ExistsFolder(TextArg(a, 0));
            break;
        case 8:
            answer = CreateFolder(TextArg(a, 0));
            break;
        case 9:
            answer = DeleteFolder(TextArg(a, 0));
            break;
        case 10:
        case 11: {
            std::vector<std::string> names;
            // A folder that cannot be read lists nothing, as an empty one does.
            if (function == 10)
                GetFileList(TextArg(a, 0), names);
            else
                GetFolderList(TextArg(a, 0), names);
            answer = FillArray(a, 1, names);
            break;
        }
        default:
            return false;
    }
    if (result)
        *result = answer ? 1 : 0;
    return true;
}

}  // namespace fileoperation
