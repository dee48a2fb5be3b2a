/*
 * Checks where DebugPrintf sends its text: standard error, the log sink, the recorded debugger
 * output and a window of another program. That window is played by a local socket server, found
 * through the window handle of a registered main system; the sender puts the text into a named
 * shared block, sends one message and waits for the answer, and the server reads the block before
 * answering. Tests with a server therefore listen first, register the main system next, and print
 * last. A file lock held from SetUp to TearDown keeps parallel test processes off the shared block
 * name.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/app.h"
#include "foundation/debug_printf.h"
#include "foundation/system/file_mapping.h"
#include "foundation/contracts/ide_wnd_interface.h"
#include "foundation/text/sjis_literal.h"
#include "platform/headless/box_recorder.h"
#include "platform/system/outside_window.h"
#include "platform/system/shared_memory.h"
#include "platform/window/window.h"

namespace {

// A development environment that listens for the window number it gave us,
// and on each message reads the output block as a reader of it would.
class CFakeIDE {
public:
    explicit CFakeIDE(platform::WindowHandle window) {
        m_fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        const std::string name = platform::system::OutsideWindowAddress(window);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The first byte of sun_path stays 0, which on Linux puts the name in the abstract
        // namespace: no file is made, and the name goes away with the socket. The length must then
        // count exactly that byte and the name, as trailing zeros would become part of the name.
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        m_listening = m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                      listen(m_fd, 4) == 0;
    }
    ~CFakeIDE() {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Listening() const { return m_listening; }

    // Handles one message on a thread of its own.
    void ServeOne() {
        // accept and recv block, and the test thread is itself held in DebugPrintf until the
        // answer arrives, so serving on the same thread would hang.
        m_thread = std::thread([this] {
            const int connection = accept(m_fd, nullptr, nullptr);
            if (connection < 0)
                return;
            std::uint8_t record[24] = {};
            if (recv(connection, record, sizeof record, 0) == static_cast<ssize_t>(sizeof record)) {
                std::memcpy(&m_message, record, 8);  // little-endian host
                std::memcpy(&m_first, record + 8, 8);
                std::memcpy(&m_second, record + 16, 8);
                // The block is read before the answer goes out, because the sender may drop it
                // once it has the answer.
                ReadBlock();
                const std::uint64_t result = 1;
                send(connection, &result, sizeof result, MSG_NOSIGNAL);
            }
            close(connection);
        });
    }
    void Join() {
        if (m_thread.joinable())
            m_thread.join();
    }

    // The parameters start at 99 so that a received 0 can be told from nothing received.
    std::uint64_t m_message = 0, m_first = 99, m_second = 99;
    bool m_blockFound = false;
    bool m_terminated = false;
    std::string m_text;

private:
    void ReadBlock() {
        // Opening with size 1 maps the block as it is.
        platform::system::CSharedMemory block;
        if (!block.Create("KolmxVMOutput", 1))
            return;
        m_blockFound = true;
        const char* bytes = static_cast<const char*>(block.Data());
        const void* end = std::memchr(bytes, 0, block.Size());
        m_terminated = end != nullptr;
        if (end)
            m_text.assign(bytes, static_cast<const char*>(end));
    }

    int m_fd = -1;
    bool m_listening = false;
    std::thread m_thread;
};

class CFakeMainSystem : public IMainSystem, public IIDEWnd {
public:
    explicit CFakeMainSystem(platform::WindowHandle window) : m_window(window) {}
    void* QueryInterface(const GUID& id) override {
        // The cast picks the IIDEWnd part, whose address differs from that of the IMainSystem
        // part; a void* to the wrong one would call through the wrong table.
        return common::GUIDEquals(id, mainsystem::kIID_IIDEWnd) ? static_cast<IIDEWnd*>(this) : nullptr;
    }
    platform::WindowHandle GetHWND() override { return m_window; }

private:
    platform::WindowHandle m_window;
};

class DebugPrintf : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VELTORUN_HEADLESS", "1", 1);
        // The output block has one name per user: tests run in parallel
        // processes take turns with it.
        m_lock = open("/tmp/veltorun-test-KolmxVMOutput.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(m_lock, 0);
        ASSERT_EQ(flock(m_lock, LOCK_EX), 0);
    }
    void TearDown() override {
        // The sinks and the main systems are locals of the test body and are gone by now, so both
        // registrations are dropped here before anything can use them. The lock goes last, when
        // the block is no longer in use.
        common::SetDebugLogSink({});
        mainsystem::Destroy();
        if (m_lock >= 0)
            close(m_lock);
    }

    int m_lock = -1;
    // A window number no other test run uses at the same time.
    const platform::WindowHandle m_window = 0x51000000u + static_cast<platform::WindowHandle>(getpid());
};

bool BlockExists() {
    const std::string name = platform::system::SharedMemoryHostName("KolmxVMOutput");
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

}  // namespace

TEST_F(DebugPrintf, WithoutAnIDEWritesDebugLineAndReachesTheLogSink) {
    std::vector<std::string> logged;
    common::SetDebugLogSink([&logged](const char* text) { logged.emplace_back(text); });
    const std::string format = common::SJ("外部定義に重複がありました【%s】 %d\n");
    // The second Shift-JIS byte of this character is 0x5C, the ASCII backslash, so handling the
    // text byte by byte as ASCII would show up below.
    const std::string name = common::SJ("表");

    testing::internal::CaptureStderr();
    common::DebugPrintf(format.c_str(), name.c_str(), 3);
    // Standard error shows UTF-8, with the text's own newline written out as a backslash and an n
    // and one real newline ending the line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[debug] 外部定義に重複がありました【表】 3\\n\n");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], common::SJ("外部定義に重複がありました【表】 3\n"));

    common::SetDebugLogSink({});
    common::DebugPrintf("not logged");
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(DebugPrintf, LongTextIsCutWithoutSplittingACharacter) {
    std::string logged;
    common::SetDebugLogSink([&logged](const char* text) { logged = text; });
    // 16382 bytes and a two-byte character make 16384. A cut after 16383 bytes would keep half the
    // character, so the whole character has to go.
    const std::string text = std::string(16382, 'x') + common::SJ("表");
    testing::internal::CaptureStderr();  // the long [debug] line
    common::DebugPrintf("%s", text.c_str());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged, std::string(16382, 'x'));
}

TEST_F(DebugPrintf, IDEWindowReceivesTheTextInTheSharedBlock) {
    CFakeIDE ide(m_window);
    ASSERT_TRUE(ide.Listening());
    CFakeMainSystem mainSystem(m_window);
    mainsystem::Create();
    mainsystem::Register(&mainSystem);
    platform::dialog::CBoxRecorder recorder;

    ide.ServeOne();
    const std::string format = common::SJ("関数【%s】 %d");
    common::DebugPrintf(format.c_str(), "main", 42);
    // Joining first makes the thread's writes to the fields visible here.
    ide.Join();

    EXPECT_EQ(ide.m_message, 0x0400u);
    EXPECT_EQ(ide.m_first, 0u);
    EXPECT_EQ(ide.m_second, 0u);
    ASSERT_TRUE(ide.m_blockFound);
    EXPECT_TRUE(ide.m_terminated);
    EXPECT_EQ(ide.m_text, common::SJ("関数【main】 42"));
    // The debugger output still gets the text, and the block is gone afterwards.
    EXPECT_EQ(recorder.RecordedDebugTexts(), std::vector<std::string>{"関数【main】 42"});
    EXPECT_FALSE(BlockExists());
}

TEST_F(DebugPrintf, SmallerBlockHeldOpenByTheIDEIsGrownNotOverrun) {
    // The IDE still holds an earlier block of 4 bytes.
    win32only::CFileMapping earlier;
    // This mapping stays open through the test, so the name already exists at 4 bytes when 301
    // bytes are needed for 300 letters and the terminator.
    ASSERT_TRUE(earlier.Create("KolmxVMOutput", 4));
    ASSERT_EQ(earlier.GetSize(), 4);
    std::memcpy(earlier.GetAddress(), "abc", 4);

    CFakeIDE ide(m_window);
    ASSERT_TRUE(ide.Listening());
    CFakeMainSystem mainSystem(m_window);
    mainsystem::Create();
    mainsystem::Register(&mainSystem);

    const std::string text(300, 'L');
    ide.ServeOne();
    common::DebugPrintf("%s", text.c_str());
    ide.Join();
    EXPECT_TRUE(ide.m_terminated);
    EXPECT_EQ(ide.m_text, text);
    // The earlier view stays valid and sees the start of the new text.
    EXPECT_EQ(std::string(static_cast<const char*>(earlier.GetAddress()), 4), "LLLL");
}

TEST_F(DebugPrintf, NoListeningIDEDoesNotBlockOrFail) {
    // Nothing listens for this neighbouring number, so the message finds no receiver.
    CFakeMainSystem mainSystem(m_window + 1);
    mainsystem::Create();
    mainsystem::Register(&mainSystem);
    std::string logged;
    common::SetDebugLogSink([&logged](const char* text) { logged = text; });
    common::DebugPrintf("still %s", "logged");
    EXPECT_EQ(logged, "still logged");
    EXPECT_FALSE(BlockExists());
}

namespace {

// A development environment that takes the connection and never answers.
class CSilentIDE {
public:
    explicit CSilentIDE(platform::WindowHandle window) {
        m_fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        const std::string name = platform::system::OutsideWindowAddress(window);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        // The kernel completes a connection to a listening socket from its backlog, so the sender
        // connects although accept is not called here.
        m_listening = m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                      listen(m_fd, 4) == 0;
    }
    ~CSilentIDE() {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Listening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
};

}  // namespace

TEST_F(DebugPrintf, SilentIDEFailsTheSendWithinSecondsWithOneLine) {
    CSilentIDE ide(m_window);
    ASSERT_TRUE(ide.Listening());
    CFakeMainSystem mainSystem(m_window);
    mainsystem::Create();
    mainsystem::Register(&mainSystem);
    platform::dialog::CBoxRecorder recorder;
    const auto start = std::chrono::steady_clock::now();
    common::DebugPrintf("still running");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(30));  // bounded, not forever
    const auto texts = recorder.RecordedDebugTexts();
    // The failed send adds one line of its own, and the text follows it all the same.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("did not answer"), std::string::npos);
    EXPECT_EQ(texts[1], "still running");
}
