#pragma once

#include <cstddef>
#include <string>

// Named shared memory between our process and other programs of the same
// user (a development environment), over POSIX shared memory.
namespace platform::system {

// The host name of block `name`: "/" + name + "." + the user id, e.g.
// "/KolmxVMOutput.1000", created with mode 0600, so that another user can
// neither read the block nor put one in its place. A reader maps the block's
// current size (fstat) each time it reads it.
std::string SharedMemoryHostName(const std::string& name);

class CSharedMemory {
public:
    CSharedMemory() = default;
    ~CSharedMemory();
    CSharedMemory(const CSharedMemory&) = delete;
    CSharedMemory& operator=(const CSharedMemory&) = delete;

    // Closes an earlier block, then creates block `name` of `size` bytes (zero
    // filled) or opens it when it exists, and maps all of it read-write.
    // An existing block smaller than `size` is grown to `size` (growing keeps
    // the other side's mapping valid); when it cannot be grown, the whole
    // smaller block is mapped and Size() tells how much may be written.
    // False for a size of 0, a name holding '/', a block of another user or
    // one that others may read or write, or a failure of the host.
    bool Create(const std::string& name, std::size_t size);
    // Unmaps; the object that created the block also removes its name, so
    // that no block outlives the exchange it was made for.
    void Close();

    void* Data() const { return m_data; }
    // Bytes mapped: at least the size asked for unless the block could not grow.
    std::size_t Size() const { return m_size; }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
    std::string m_hostName;
    bool m_created = false;
};

}  // namespace platform::system
