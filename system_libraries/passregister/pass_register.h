#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace passregister {

// One register: a set of ints and a set of texts in a file of its own in the
// save folder, read on first use and written after every change.
class CPassRegister {
public:
    virtual ~CPassRegister() = default;

    // The save root, the save folder and the file name; empty when a service
    // is missing or the name would leave the save folder.
    std::string GetPath() const;
    // True for a missing or empty file (the register starts empty).
    bool Load();
    // True while not loaded (nothing to write).
    bool Save();
    std::vector<std::uint8_t> MakeImage() const;
    bool ReadImage(const std::vector<std::uint8_t>& image);

    std::string m_fileName;
    bool m_loaded = false;
    std::set<std::int32_t> m_numbers;
    std::set<std::string> m_texts;
};

}  // namespace passregister
