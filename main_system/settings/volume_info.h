#pragma once

#include <string>

namespace startup {

// One "VolumeValancer" entry of the start-up settings. A slot never assigned
// holds an empty name and the value -1; -1 also means the file gave no value.
class CVolumeInfo {
public:
    CVolumeInfo() = default;
    CVolumeInfo(std::string name, int value) : m_name(std::move(name)), m_value(value) {}
    virtual ~CVolumeInfo() = default;

    const std::string& GetName() const { return m_name; }
    int GetValue() const { return m_value; }

private:
    std::string m_name;
    int m_value = -1;
};

}  // namespace startup
