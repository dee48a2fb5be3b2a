#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file/host_path.h"

namespace testsupport {

// A fresh host folder for one test, removed with everything in it afterwards.
// Tests write and read their files with host calls (UTF-8, '/'), so the code
// under test is the only one that resolves the folder's system path
// (Shift-JIS, backslashes).
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "veltorun-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
            return;
        }
        m_host = pattern;
        if (!platform::file::HostPathToSjis(m_host, m_system))
            ADD_FAILURE() << "temporary folder has no system path";
    }
    ~TempFolder() {
        std::error_code error;
        if (!m_host.empty())
            std::filesystem::remove_all(m_host, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // False when the folder could not be made; a fixture asserts it in SetUp.
    bool Ok() const { return !m_host.empty() && !m_system.empty(); }

    // Host path of the folder, or of a name below it ('/' separated).
    std::string Host(const std::string& name = "") const {
        return name.empty() ? m_host : m_host + "/" + name;
    }
    // System path of the folder, without a trailing backslash.
    const std::string& SystemFolder() const { return m_system; }
    // System path of a name (Shift-JIS, backslashes) below the folder; with no
    // name, the folder with a trailing backslash.
    std::string System(const std::string& name = "") const { return m_system + "\\" + name; }

    // Writes a file below the folder, making the folders it needs.
    bool Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path path = Host(name);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        return static_cast<bool>(out);
    }
    bool Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        return Write(name, std::string(bytes.begin(), bytes.end()));
    }
    // The bytes of a file below the folder; empty when it cannot be read.
    std::string Read(const std::string& name) const {
        std::ifstream in(Host(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Host(name)); }
    // Names of the folder's entries on the host, sorted.
    std::vector<std::string> HostNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_host))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_host;
    std::string m_system;
};

}  // namespace testsupport
