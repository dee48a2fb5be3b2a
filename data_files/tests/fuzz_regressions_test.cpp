// Inputs the fuzz harnesses (fuzz/) found, fed to their readers as found.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data_files/xxi/app.h"
#include "data_files/xxi/xxi_loader_interface.h"
#include "platform/headless/box_recorder.h"
#include "platform/file/host_path.h"
#include "testing/qpk_writer.h"
#include "testing/xxi_writer.h"

namespace {

// Writes each input to a file of a temporary folder for the readers that read files.
class FuzzRegressions : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/data-files-fuzz-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_host = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_host); }

    // The path of the system of the written file.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::string path;
        EXPECT_TRUE(testsupport::CQPKWriter::WriteFile(m_host + "/" + name, bytes));
        EXPECT_TRUE(platform::file::HostPathToSjis(m_host + "/" + name, path));
        return path;
    }

    std::string m_host;
    platform::dialog::CBoxRecorder m_recorder;
};

// A binary XXI table of rows without columns: the rows take no bytes, so only
// a fixed bound keeps a few header bytes from making billions of rows.
TEST_F(FuzzRegressions, XxiBinaryRowsWithoutColumnsAreBounded) {
    const std::vector<std::uint8_t> found = {
        0x58, 0x49, 0x32, 0x00, 0x7e, 0xff, 0xff, 0xff, 0xff, 0xff, 0x65, 0x66, 0xff, 0xff, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02,
        0x00, 0x62, 0x00, 0x6c, 0x65, 0x66, 0x74, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x89, 0x45, 0x00, 0x74,
        0x00, 0x0a, 0x00, 0x00, 0x00, 0x89, 0x45, 0x00, 0x14, 0x00, 0x00, 0x00};
    const struct {
        std::vector<std::uint8_t> bytes;
        bool loads;
    } cases[] = {
        {found, false},
        {[] {
             testsupport::CXXIBinaryWriter writer;
             writer.linkCount = static_cast<std::int32_t>(xxi::CApp::kMaxCells + 1);
             return writer.Build();
         }(),
         false},
        {[] {
             testsupport::CXXIBinaryWriter writer;
             writer.linkCount = 3;
             return writer.Build();
         }(),
         true},
    };
    for (const auto& c : cases) {
        IXXILoader* loader = xxi::CreateLoader(xxi::kIID_BinaryLoader);
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->Load(Write("table.xxi", c.bytes).c_str()), c.loads);
        if (c.loads) {
            EXPECT_EQ(loader->GetNumofLink(), 3);
            EXPECT_EQ(loader->GetDWORD(2, 0), 0u);
        }
        EXPECT_EQ(loader->Release(), 0);
    }
}

}  // namespace
