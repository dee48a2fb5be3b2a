#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file/host_path.h"

namespace mainsystemtest {

// A fresh host folder for one test, removed afterwards. Files are written
// with host calls so the code under test is the only reader of our paths.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltorun-ms-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
            return;
        }
        m_host = pattern;
        if (!platform::file::HostPathToSjis(m_host, m_system)) {
            ADD_FAILURE() << "temporary folder has no system path";
        }
    }
    ~TempFolder() {
        std::error_code error;
        if (!m_host.empty())
            std::filesystem::remove_all(m_host, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Host path of a name below the folder ('/' separated).
    std::string Host(const std::string& name = "") const {
        return name.empty() ? m_host : m_host + "/" + name;
    }
    // System path of the folder, with a trailing backslash.
    std::string System() const { return m_system + "\\"; }

    void Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path path = Host(name);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        Write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Host(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Host(name)); }

private:
    std::string m_host;
    std::string m_system;
};

}  // namespace mainsystemtest
