/*
 * Maps a named POSIX shared memory block into the process and takes it down again. Create opens or
 * makes the block, checks its owner, settles its size and maps it; the members are set only at the
 * end, so a failed Create leaves the object empty. Close undoes this and also runs from the
 * destructor.
 */
#include "platform/system/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::system {

std::string SharedMemoryHostName(const std::string& name) {
    return "/" + name + "." + std::to_string(static_cast<unsigned long>(geteuid()));
}

CSharedMemory::~CSharedMemory() {
    Close();
}

bool CSharedMemory::Create(const std::string& name, std::size_t size) {
    Close();
    if (size == 0 || name.empty() || name.find('/') != std::string::npos)
        return false;
    const std::string hostName = SharedMemoryHostName(name);
    int fd = -1;
    bool created = false;
    // Create or open; a block removed between the two calls is created anew.
    for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
        // O_EXCL shows whether this call made the block, which later decides who removes its name.
        fd = shm_open(hostName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            created = true;
            break;
        }
        if (errno != EEXIST)
            return false;
        fd = shm_open(hostName.c_str(), O_RDWR, 0);
        if (fd < 0 && errno != ENOENT)
            return false;
    }
    if (fd < 0)
        return false;

    struct stat info {};
    // The mask covers the group and other bits: mode 0600 passes, 0640 is refused.
    if (fstat(fd, &info) != 0 || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        close(fd);
        if (created)
            shm_unlink(hostName.c_str());
        return false;
    }
    std::size_t mapped = static_cast<std::size_t>(info.st_size);
    // A new block starts at 0 bytes and is always grown here. An existing block of 8192 bytes
    // stays that size when 4096 are asked for.
    if (mapped < size) {
        if (ftruncate(fd, static_cast<off_t>(size)) == 0)
            mapped = size;
    }
    if (mapped == 0) {
        close(fd);
        if (created)
            shm_unlink(hostName.c_str());
        return false;
    }
    void* data = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping stays valid without the descriptor.
    close(fd);
    if (data == MAP_FAILED) {
        if (created)
            shm_unlink(hostName.c_str());
        return false;
    }
    m_data = data;
    m_size = mapped;
    m_hostName = hostName;
    m_created = created;
    return true;
}

void CSharedMemory::Close() {
    if (m_data)
        munmap(m_data, m_size);
    // Only the name goes; mappings held by other programs remain usable.
    if (m_created)
        shm_unlink(m_hostName.c_str());
    m_data = nullptr;
    m_size = 0;
    m_hostName.clear();
    m_created = false;
}

}  // namespace platform::system
