/*
 * Tests the two ways a source leaves the debugger: written as a file below a chosen folder, and
 * opened in a development environment by a message to its window. The export tests load sources
 * with ordinary, nested, absolute, upward and empty names, then inspect the disk. For the open
 * requests, a thread with a listening socket takes the environment's place. The debugger connects
 * to the address made from the window number and sends a record with the message and line, while
 * the file name travels in a shared memory block that is read before the answer goes out.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/system/file_mapping.h"
#include "platform/dialog/box_recorder.h"
#include "platform/system/outside_window.h"
#include "platform/system/shared_memory.h"
#include "tools/script_debugger/source_export.h"
#include "tools/script_debugger/window_ids.h"
#include "window_fixture.h"

namespace dpanalysis::wintest {
namespace {

// Binary mode keeps CR LF as stored. A file that cannot be opened reads as empty, so an empty
// source needs a separate check that its file exists.
std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SourceExport : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::DebugInfoDescription info;
        info.keyCode = 42;
        // Three of these six can be written: main.vs, deep.vs two folders down, and the empty
        // c/slash.vs, whose name uses the other separator.
        info.sources = {{"main.vs", "int g;\n", {}},
                        {"a\\b\\deep.vs", "line one\r\nline two\r\n", {}},
                        {"..\\evil.vs", "bad", {}},
                        {"/abs.vs", "bad", {}},
                        {"", "nameless", {}},
                        {"c/slash.vs", "", {}}};
        info.addressMaps.resize(info.sources.size());
        ASSERT_TRUE(m_folder.Ok());
        ASSERT_TRUE(m_folder.Write("code.DebugA", testsupport::BuildDebugInfo(info)));
        ASSERT_TRUE(m_app.LoadDebugInfo(m_folder.System("code.DebugA")));
        // Only the target folder exists beforehand; the folders below it are left to the export.
        std::filesystem::create_directories(m_folder.Host("out"));
    }

    testsupport::TempFolder m_folder{"veltorun-debugger-export"};
    // Must be declared before m_app, which takes it during construction.
    CSharedState m_state;
    CApp m_app{m_state};
};

TEST_F(SourceExport, WritesEverySourceBelowTheFolderByteForByte) {
    const std::filesystem::path out = m_folder.Host("out");
    // The second round runs into folders that already exist and a main.vs with other content.
    for (int round = 0; round < 2; ++round) {
        // Names left out do not count as a failure: the result is true although three sources are
        // not written.
        ASSERT_TRUE(ExportSourcesTo(m_folder.System("out"), m_app.GetDebugInfo()));
        EXPECT_EQ(ReadHostFile(out / "main.vs"), "int g;\n");
        // Two folders made; CR LF kept.
        EXPECT_EQ(ReadHostFile(out / "a" / "b" / "deep.vs"), "line one\r\nline two\r\n");
        EXPECT_TRUE(std::filesystem::is_regular_file(out / "c" / "slash.vs"));
        // A second export replaces the files.
        std::ofstream(out / "main.vs", std::ios::binary) << "changed";
    }
    // Nothing escapes the folder; an empty name is skipped.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Host("")))
        if (entry.is_regular_file())
            ++files;
    EXPECT_EQ(files, 4u);  // the debug information and three exported files
    EXPECT_FALSE(std::filesystem::exists(m_folder.Host("evil.vs")));
    EXPECT_FALSE(std::filesystem::exists("/abs.vs"));
}

TEST_F(SourceExport, CancelledChooserFails) {
    platform::dialog::CBoxRecorder recorder;
    // The recorder answers the folder chooser in place of a user; this answer cancels it.
    recorder.QueueAnswer(2);
    EXPECT_FALSE(ExportSources(platform::kNoWindow, m_app.GetDebugInfo()));
    recorder.QueuePath(m_folder.System("out"));
    EXPECT_TRUE(ExportSources(platform::kNoWindow, m_app.GetDebugInfo()));
    EXPECT_TRUE(std::filesystem::exists(m_folder.Host("out/main.vs")));
}

// A development environment listening for its window number; each message
// reads the request block while it is handled, unless it stays silent.
class CFakeIDE : public IIDEWnd {
public:
    CFakeIDE(platform::WindowHandle window, bool answers) : m_window(window), m_answers(answers) {
        // A packet socket keeps record boundaries, so one receive takes one whole request.
        m_fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        const std::string name = platform::system::OutsideWindowAddress(window);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The first byte of the path stays zero, which on Linux puts the name in the abstract
        // namespace, without a file on disk. Such names are not zero-terminated, so the length
        // below must cover exactly that byte and the name.
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        m_listening = m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                      listen(m_fd, 4) == 0;
        // Started once the socket listens. A connection made before the first accept waits in the
        // queue.
        m_thread = std::thread([this] { Serve(); });
    }
    ~CFakeIDE() override {
        // Wakes the accept that Serve blocks in, which then fails and ends the loop. The
        // descriptor is closed only after the join, so the thread cannot meet a closed or reused
        // number.
        shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        close(m_fd);
    }
    platform::WindowHandle GetHWND() override { return m_window; }

    bool m_listening = false;
    // An entry is added before its answer is sent, so a sender that waits for the answer finds it
    // in place.
    std::vector<std::pair<std::string, std::uint64_t>> m_requests;

private:
    void Serve() {
        for (;;) {
            const int connection = accept(m_fd, nullptr, nullptr);
            if (connection < 0)
                return;
            std::uint8_t record[24] = {};
            // A shorter record is dropped: the connection closes without an entry or an answer.
            if (m_answers && recv(connection, record, sizeof record, 0) == static_cast<ssize_t>(sizeof record)) {
                std::uint64_t message = 0, line = 0;
                std::memcpy(&message, record, 8);
                std::memcpy(&line, record + 8, 8);
                platform::system::CSharedMemory block;
                std::string name = "?";
                // Attaches by name to the block the sender filled. The search for the zero stays
                // within the block's size, and without one the name remains "?".
                if (message == kOpenSourceMessage && block.Create(kOpenSourceBlockName, 1)) {
                    const char* bytes = static_cast<const char*>(block.Data());
                    if (const void* end = std::memchr(bytes, 0, block.Size()))
                        name.assign(bytes, static_cast<const char*>(end));
                }
                m_requests.emplace_back(name, line);
                const std::uint64_t result = 1;
                send(connection, &result, sizeof result, MSG_NOSIGNAL);
            } else if (!m_answers) {
                // Takes the connection and says nothing until the sender gives up.
                char byte = 0;
                while (recv(connection, &byte, 1, 0) > 0) {
                }
            }
            close(connection);
        }
    }

    platform::WindowHandle m_window;
    bool m_answers;
    int m_fd = -1;
    std::thread m_thread;
};

// Spaces the numbers by process so that test runs side by side do not share an address. With
// process 100, n = 1 gives 1601, and process 101 starts at 1616, so n must stay below 16.
platform::WindowHandle FakeWindowNumber(int n) {
    return static_cast<platform::WindowHandle>(getpid()) * 16 + static_cast<platform::WindowHandle>(n);
}

TEST_F(DebuggerWindowFixture, OpenRequestsReachTheDevelopmentEnvironment) {
    ASSERT_TRUE(Open());
    CFakeIDE ide(FakeWindowNumber(1), true);
    ASSERT_TRUE(ide.m_listening);
    Window().m_ide = &ide;
    // The file list asks for a file at no particular line.
    Send(Window().m_files.GetHandle(), pw::msg::kRButtonUp, 5, 2 * Window().m_files.LinePitch() + 2);
    Command(kCommandOpenInIDE);
    // The source window asks for the caret line + 1 (paused only).
    RunSteps({[&] {
        Send(Window().m_source.GetHandle(), pw::msg::kRButtonUp, 20, 3 * Window().m_source.LinePitch() + 2);
        Command(kCommandOpenInIDE);
    }});
    const std::vector<std::pair<std::string, std::uint64_t>> expected = {{"lib\\util.vs", 0}, {"main.vs", 4}};
    EXPECT_EQ(ide.m_requests, expected);

    // No window named: nothing is sent.
    CFakeIDE none(platform::kNoWindow, true);
    Window().m_ide = &none;
    Command(kCommandOpenInIDE);
    EXPECT_TRUE(none.m_requests.empty());
}

TEST_F(DebuggerWindowFixture, SilentEnvironmentCostsAtMostTheTimeout) {
    ASSERT_TRUE(Open());
    CFakeIDE ide(FakeWindowNumber(2), false);
    ASSERT_TRUE(ide.m_listening);
    Window().m_ide = &ide;
    // Fills in the request directly, in place of a right click.
    m_plugin->GetState().m_openRequestFile = 0;
    m_plugin->GetState().m_openRequestLine = 3;
    // Has to exist before the command, since it collects the debug texts written meanwhile.
    platform::dialog::CBoxRecorder recorder;
    const auto start = std::chrono::steady_clock::now();
    Command(kCommandOpenInIDE);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Leaves room for two full timeouts and half a second of delay.
    EXPECT_LT(waited, std::chrono::milliseconds(2 * platform::system::kOutsideWindowTimeoutMs + 500));
    const auto lines = recorder.RecordedDebugTexts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("did not answer"), std::string::npos);
}

}  // namespace
}  // namespace dpanalysis::wintest
