#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kolm3vm {

// The head of the debug information file: whether it belongs to the script.
class CDebugFile {
public:
    CDebugFile() = default;
    virtual ~CDebugFile() = default;

    // True with nothing loaded when the file is absent (or a folder); false for
    // a file that cannot be read, is empty or has another head.
    bool Load(const std::string& path);
    // The same over the file's bytes.
    bool LoadImage(const std::uint8_t* bytes, std::size_t size);

    bool IsLoaded() const { return m_loaded; }
    std::int32_t GetKeyCode() const { return m_keyCode; }

private:
    bool m_loaded = false;
    std::int32_t m_keyCode = 0;
};

}  // namespace kolm3vm
