#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data_files/xxi/xxi_loader_interface.h"
#include "platform/headless/box_recorder.h"
#include "testing/temp_folder.h"

namespace xxitest {

// One loader of the given kind and the table file it reads, in a folder of
// its own; the debug output is recorded.
class XxiLoaderTest : public ::testing::Test {
protected:
    XxiLoaderTest(const GUID& kind, std::string fileName, const std::string& folderPrefix)
        : m_kind(kind), m_fileName(std::move(fileName)), m_folder(folderPrefix) {}

    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        m_path = m_folder.System(m_fileName);
        m_loader = xxi::CreateLoader(m_kind);
        ASSERT_NE(m_loader, nullptr);
    }
    void TearDown() override {
        if (m_loader) {
            EXPECT_EQ(m_loader->Release(), 0);
        }
    }

    void Write(const std::vector<std::uint8_t>& bytes) { ASSERT_TRUE(m_folder.Write(m_fileName, bytes)); }
    // Writes the file and loads it, the debug output recorded afresh.
    bool Load(const std::vector<std::uint8_t>& bytes) {
        Write(bytes);
        m_recorder.ClearRecorded();
        return m_loader->Load(m_path.c_str());
    }
    std::vector<std::string> Debug() const { return m_recorder.RecordedDebugTexts(); }

    const GUID m_kind;
    const std::string m_fileName;
    testsupport::TempFolder m_folder;
    std::string m_path;  // the file as the loader is given it
    IXXILoader* m_loader = nullptr;
    platform::dialog::CBoxRecorder m_recorder;
};

}  // namespace xxitest
