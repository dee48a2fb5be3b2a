#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Byte helpers shared by the format writers of the tests.
namespace testsupport {

// Writes bytes to a host path (UTF-8, '/'), replacing the file (tests and
// tools only); false on failure.
bool WriteHostFile(const std::string& hostPath, const std::vector<std::uint8_t>& bytes);

// One zlib stream of the bytes at the default level; empty when compression
// fails.
std::vector<std::uint8_t> ZlibCompress(const std::vector<std::uint8_t>& bytes);

}  // namespace testsupport
