/*
 * Stores saves under a name, either as files inside a folder or, for names that start with
 * "<memory>", in a map held by the manager. Memory slots keep the plain payload, while files may
 * hold it in a compressed container; each operation branches on the name first, so the folder and
 * the compress flag have no effect on a slot. File paths are joined by FilePath, and a name it
 * refuses fails the operation.
 */
#include "script_vm/resume_manager.h"

#include <cstdio>
#include <cstring>

#include "foundation/files/file_functions.h"
#include "foundation/files/find_file.h"
#include "platform/file/host_path.h"
#include "script_vm/memory_file_compress.h"
#include "script_vm/read_file.h"
#include "script_vm/write_file.h"

namespace kolm3vm {

namespace {

constexpr char kMemoryPrefix[] = "<memory>";

// Whether a directory search finds the path as something other than a folder.
bool FindsFile(const std::string& path) {
    filesystem::CFindFile find;
    std::string found;
    const bool file = find.FindFirst(path, found) && !find.IsDirectory();
    find.Close();
    return file;
}

}  // namespace

CResumeManager::CResumeManager(CMemoryFileCompress* compress) : m_compress(compress) {}

bool CResumeManager::IsMemoryName(const std::string& name) {
    // The size less one leaves out the terminating 0, so "<memory>1" matches, while a name shorter
    // than the prefix does not.
    return name.compare(0, sizeof kMemoryPrefix - 1, kMemoryPrefix) == 0;
}

bool CResumeManager::FilePath(const std::string& folder, const std::string& name, std::string& path) {
    return filesystem::JoinInsideFolder(folder, name, path);
}

bool CResumeManager::WriteFile(const std::string& folder, const std::string& name, const CWriteFile& file,
                               bool compress) {
    return WriteBytes(folder, name, file.GetData(), file.GetPosition(), compress);
}

bool CResumeManager::WriteBytes(const std::string& folder, const std::string& name, const std::uint8_t* bytes,
                                std::uint32_t size, bool compress) {
    if (IsMemoryName(name)) {
        std::vector<std::uint8_t>& slot = m_slots[name];
        // The slot's former contents are replaced whole.
        slot.assign(bytes, bytes + size);
        return true;
    }
    std::string path;
    if (!FilePath(folder, name, path))
        return false;
    if (compress)
        return m_compress && m_compress->Save(path, bytes, size);
    return filesystem::SaveFile(bytes, size, path);
}

bool CResumeManager::ReadFile(const std::string& folder, const std::string& name, CReadFile& reader,
                              bool compress) {
    if (IsMemoryName(name)) {
        auto it = m_slots.find(name);
        if (it == m_slots.end())
            return false;
        const std::vector<std::uint8_t>& slot = it->second;
        // SetData takes its size as an int, so a larger slot would turn negative in the cast.
        if (slot.size() > 0x7FFFFFFFu)
            return false;
        return reader.SetData(static_cast<int>(slot.size()), slot.data());
    }
    std::string path;
    if (!FilePath(folder, name, path))
        return false;
    if (compress) {
        // An empty payload counts as a failed load here, whereas an empty memory slot is passed on
        // to SetData.
        if (!m_compress || !m_compress->Load(reader.GetBlock(), path) || reader.GetSize() == 0)
            return false;
        // The container was unpacked straight into the block, which does not touch the reader's
        // position.
        reader.SetPosition(0);
        return true;
    }
    return reader.Load(path);
}

bool CResumeManager::Exists(const std::string& folder, const std::string& name) {
    if (IsMemoryName(name))
        return m_slots.count(name) != 0;
    std::string path;
    return FilePath(folder, name, path) && FindsFile(path);
}

bool CResumeManager::Delete(const std::string& folder, const std::string& name) {
    if (IsMemoryName(name)) {
        m_slots.erase(name);
        return true;
    }
    std::string path;
    if (!FilePath(folder, name, path))
        return false;
    // A file that is not there counts as deleted.
    if (!FindsFile(path))
        return true;
    const std::string host = platform::file::ResolvePath(path);
    return !host.empty() && std::remove(host.c_str()) == 0;
}

bool CResumeManager::Copy(const std::string& folder, const std::string& destination,
                          const std::string& source) {
    // Slots hold no container, so copying from a file to a slot must unpack and from a slot to a
    // file must pack.
    const bool fromMemory = IsMemoryName(source);
    const bool toMemory = IsMemoryName(destination);
    // A file-to-file copy moves the container unchanged; every other copy
    // goes through the payload.
    const bool containers = !fromMemory && !toMemory;
    CReadFile reader;
    if (!ReadFile(folder, source, reader, !containers))
        return false;
    const std::uint8_t* bytes = reader.GetSize() > 0 ? reader.GetBlock().GetData() : nullptr;
    return WriteBytes(folder, destination, bytes, reader.GetSize(), !containers);
}

}  // namespace kolm3vm
