#include "foundation/debug_printf.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/threads/critical_section.h"
#include "foundation/system/file_mapping.h"
#include "foundation/contracts/ide_wnd_interface.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/string_functions.h"
#include "platform/headless/debug_output.h"
#include "platform/system/outside_window.h"
#include "platform/window/window.h"

namespace common {
namespace {

constexpr const char* kOutputBlockName = "KolmxVMOutput";
constexpr std::uint32_t kMessageUser = 0x0400;

// Whole characters of `text` that fit in `limit` bytes.
std::size_t WholeCharacters(const std::string& text, std::size_t limit) {
    if (text.size() <= limit)
        return text.size();
    std::size_t i = 0;
    while (i < limit) {
        const std::size_t step = IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return i;
}

void SendToDevelopmentEnvironment(const std::string& text) {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return;
    auto* ide = static_cast<IIDEWnd*>(mainSystem->QueryInterface(mainsystem::kIID_IIDEWnd));
    if (!ide)
        return;
    const platform::WindowHandle window = ide->GetHWND();
    if (window == platform::kNoWindow)
        return;

    // One block serves the whole process: one text at a time.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    win32only::CFileMapping block;
    if (!block.Create(kOutputBlockName, static_cast<int>(text.size()) + 1))
        return;
    // The block may be an older, smaller one that could not grow.
    const std::size_t length = WholeCharacters(text, static_cast<std::size_t>(block.GetSize()) - 1);
    char* bytes = static_cast<char*>(block.GetAddress());
    std::memcpy(bytes, text.data(), length);
    bytes[length] = '\0';
    // A development environment that hangs must not stop the game: the send
    // gives up after a few seconds and says so once.
    if (platform::system::SendOutsideWindowMessageWithin(window, kMessageUser, 0, 0,
                                                         platform::system::kOutsideWindowTimeoutMs) ==
        platform::system::OutsideSendResult::kSilent)
        platform::dialog::WriteDebugOutput(
            "development environment window did not answer; text not delivered");
}

// Texts written on other threads wait here for the window thread, which owns
// the log viewer's tabs.
std::mutex& PendingMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& Pending() {
    static std::vector<std::string> pending;
    return pending;
}

std::atomic<DebugTabWriter>& TabWriter() {
    static std::atomic<DebugTabWriter> writer{nullptr};
    return writer;
}

void AppendToDebugTab(const std::string& text) {
    if (const DebugTabWriter writer = TabWriter().load())
        writer(text.c_str());
}

// Window thread: the other threads' texts, in the order they were written.
void AppendPending() {
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> lock(PendingMutex());
        texts.swap(Pending());
    }
    for (const std::string& text : texts)
        AppendToDebugTab(text);
}

thread::CCriticalSection& SinkSection() {
    static thread::CCriticalSection section;
    return section;
}

DebugLogSink& Sink() {
    static DebugLogSink sink;
    return sink;
}

}  // namespace

void DebugPrintf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string text = VFormatString(format, args);
    va_end(args);

    SendToDevelopmentEnvironment(text);
    platform::dialog::WriteDebugOutput(text);
    // Called under the (re-entrant) lock, so that removing the sink waits for
    // a call in progress on another thread; through a copy, so that a sink
    // may replace itself.
    {
        thread::CCriticalLock lock(&SinkSection());
        if (DebugLogSink sink = Sink())
            sink(text.c_str());
    }
    if (platform::window::OnWindowThread()) {
        AppendPending();
        AppendToDebugTab(text);
    } else {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(PendingMutex());
            first = Pending().empty();
            Pending().push_back(text);
        }
        // One pump appends all that waits by then.
        if (first)
            platform::window::PostThreadWork(&AppendPending);
    }
}

void SetDebugLogSink(DebugLogSink sink) {
    thread::CCriticalLock lock(&SinkSection());
    Sink() = std::move(sink);
}

void SetDebugTabWriter(DebugTabWriter writer) {
    TabWriter().store(writer);
}

}  // namespace common
