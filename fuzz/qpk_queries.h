#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// Writes the archive file into the scratch folder (the game folder), opens it
// in a new archive object, then lists and loads every entry.
void OpenAndReadArchive(const std::uint8_t* data, std::size_t size);

}  // namespace fuzzsupport
