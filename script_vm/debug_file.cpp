/*
 * Checks a debug file's header and takes the key code from it. Load treats a missing file, or a
 * directory of that name, as success with m_loaded still false, while a file that is unreadable or
 * empty is a failure. LoadImage does the parsing and can also be given bytes already in memory.
 */
#include "script_vm/debug_file.h"

#include <cstring>
#include <vector>

#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/find_file.h"

namespace kolm3vm {

bool CDebugFile::Load(const std::string& path) {
    m_loaded = false;
    filesystem::CFindFile find;
    std::string name;
    if (!find.FindFirst(path, name) || find.IsDirectory())
        return true;
    std::vector<std::uint8_t> bytes;
    if (!filesystem::LoadFile(path, bytes) || bytes.empty())
        return false;
    return LoadImage(bytes.data(), bytes.size());
}

bool CDebugFile::LoadImage(const std::uint8_t* bytes, std::size_t size) {
    m_loaded = false;
    fileimage::CFileImageAnalyser reader(bytes, size);
    char magic[4];
    std::int32_t version = 0;
    char key[4];
    std::int32_t keyCode = 0;
    // The header is read strictly in order: "JDBG", the version, which must be 3, "KEYC", then the
    // key code. m_keyCode changes only when all of it matches.
    if (!reader.ReadBytes(magic, 4) || std::memcmp(magic, "JDBG", 4) != 0 || !reader.ReadInt(version) ||
        version != 3 || !reader.ReadBytes(key, 4) || std::memcmp(key, "KEYC", 4) != 0 ||
        !reader.ReadInt(keyCode)) {
        return false;
    }
    m_keyCode = keyCode;
    m_loaded = true;
    return true;
}

}  // namespace kolm3vm
