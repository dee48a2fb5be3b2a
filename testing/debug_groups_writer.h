#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes variable group files (".DebugV"): "JDG3", the version, the entry
// count and entries of name, source path and 16 bytes. Names and paths are
// Shift-JIS bytes as given. Knobs damage the file for the reader's tests.
namespace testsupport {

struct DebugGroupEntry {
    std::string name;
    std::string path;
};

struct DebugGroupsDescription {
    std::vector<DebugGroupEntry> entries;
    std::uint32_t version = 1;
    std::string magic = "JDG3";
    std::int32_t extraCount = 0;   // added to the written entry count
    bool dropLastNameNul = false;  // the file ends inside the last name
    std::size_t truncateTo = 0;    // when not 0, only this many bytes are kept
};

std::vector<std::uint8_t> BuildDebugGroups(const DebugGroupsDescription& description);

}  // namespace testsupport
