#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kolm3vm {

class CMemoryFileCompress;
class CReadFile;
class CWriteFile;

// Where resume saves live: files in the save folder, or memory slots for names
// that begin with "<memory>". Memory slots hold the payload itself; files hold
// the compressed container. File names from scripts stay inside the folder.
class CResumeManager {
public:
    explicit CResumeManager(CMemoryFileCompress* compress);
    virtual ~CResumeManager() = default;
    CResumeManager(const CResumeManager&) = delete;
    CResumeManager& operator=(const CResumeManager&) = delete;

    static bool IsMemoryName(const std::string& name);

    // The written bytes into the slot or file; a file is replaced whole or not at all.
    bool WriteFile(const std::string& folder, const std::string& name, const CWriteFile& file, bool compress);
    bool WriteBytes(const std::string& folder, const std::string& name, const std::uint8_t* bytes,
                    std::uint32_t size, bool compress);
    // The slot's or file's bytes into the reader, read position 0.
    bool ReadFile(const std::string& folder, const std::string& name, CReadFile& reader, bool compress);
    bool Exists(const std::string& folder, const std::string& name);
    // True also when there is nothing of that name.
    bool Delete(const std::string& folder, const std::string& name);
    bool Copy(const std::string& folder, const std::string& destination, const std::string& source);

    std::size_t GetSlotCount() const { return m_slots.size(); }

private:
    // The file's path inside the folder; false for a name that would leave it.
    static bool FilePath(const std::string& folder, const std::string& name, std::string& path);

    CMemoryFileCompress* m_compress;
    std::map<std::string, std::vector<std::uint8_t>> m_slots;
};

}  // namespace kolm3vm
