#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What every harness shares: a headless process and a scratch folder of its
// own for the readers that only read files.
namespace fuzzsupport {

// Makes boxes and dialogs headless and creates the scratch folder (removed at
// exit). Call once, from LLVMFuzzerInitialize.
void Init();

// The scratch folder as a host path and as a path of the system.
const std::string& ScratchHostFolder();
const std::string& ScratchFolder();

// Writes the bytes to the file of that name in the scratch folder, replacing
// it; the path of the system of the file, or "" on failure.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// Writes a fixed text file the harness needs beside its input; aborts the run
// when it cannot, since every input would then test the wrong thing.
void WriteScratchTextOrAbort(const std::string& name, std::string_view text);

// Reads every byte once, so that a block that is too short or freed shows.
std::uint8_t Touch(const std::uint8_t* data, std::size_t size);

}  // namespace fuzzsupport
