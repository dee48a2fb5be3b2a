#pragma once

#include "platform/system/shared_memory.h"

namespace win32only {

// A named block of memory shared with other programs of the same user
// (see platform/system/shared_memory.h for the host form of the name).
class CFileMapping {
public:
    CFileMapping() = default;
    ~CFileMapping() = default;
    CFileMapping(const CFileMapping&) = delete;
    CFileMapping& operator=(const CFileMapping&) = delete;

    // Closes an earlier block; creates block `name` (Shift-JIS) of `size`
    // bytes, or opens it when the name exists, and maps all of it read-write.
    // A smaller existing block is grown; when it cannot be, GetSize() is its
    // smaller size. False for a size below 1 or when either step fails.
    bool Create(const char* name, int size);

    // Null until Create succeeded.
    void* GetAddress() const { return m_block.Data(); }
    // The bytes that may be used at GetAddress().
    int GetSize() const;

private:
    platform::system::CSharedMemory m_block;
};

}  // namespace win32only
