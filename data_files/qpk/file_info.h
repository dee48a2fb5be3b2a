#pragma once

#include <cstdint>
#include <string>

namespace qpkfactory {

// One entry of an archive object. The offset is absolute (data base already
// added) and held in 64 bits so that a base and offset near the 32-bit limit
// cannot wrap round to a position inside the file.
class CFileInfo {
public:
    std::uint64_t m_offset = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_valueA = 0;
    std::uint32_t m_valueB = 0;
    // Full path of the archive file that holds the entry.
    std::string m_archivePath;
    // The name as stored in the record, not the key.
    std::string m_name;
};

}  // namespace qpkfactory
