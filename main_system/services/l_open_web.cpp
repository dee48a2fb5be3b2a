#include "main_system/services/l_open_web.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "foundation/debug_printf.h"
#include "main_system/services/open_web_dlg.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "platform/headless/headless.h"
#include "platform/file/host_path.h"
#include "platform/text/sjis.h"

extern char** environ;

namespace kolm0 {

namespace {

bool EndsWithLower(const std::string& lower, const char* suffix) {
    const std::string tail(suffix);
    return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

LOpenWeb::LOpenWeb() : m_launcher(&LOpenWeb::DefaultLauncher) {}

bool LOpenWeb::IsInternetAddress(const std::string& address) {
    const std::string lower = common::ToLower(address.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

bool LOpenWeb::LaunchHostOpener(const std::string& argument) {
    char program[] = "xdg-open";
    std::string copy = argument;
    char* argv[] = {program, copy.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    // The opener returns once it has handed the page on; reap it off the window thread.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

bool LOpenWeb::DefaultLauncher(const std::string& argument) {
    if (platform::dialog::HeadlessRequested()) {
        // No one could look at the page: say what would have opened.
        common::DebugPrintf("%s%s", common::SJ("ブラウザで開きます: ").c_str(),
                            platform::text::Utf8ToSjis(argument).c_str());
        return true;
    }
    return LaunchHostOpener(argument);
}

void LOpenWeb::Launch(const std::string& argument) {
    if (m_launcher && !m_launcher(argument))
        common::DebugPrintf("%s", common::SJ("xdg-open を起動できませんでした").c_str());
}

void LOpenWeb::OpenURL(const char* address) {
    const std::string text = address ? address : "";
    if (m_beforeOpen)
        m_beforeOpen();
    const bool internet = IsInternetAddress(text);
    const std::string title = common::SJ(internet ? "インターネット接続確認" : "webブラウザ起動確認");
    const std::string note = common::SJ(internet ? "インターネットに接続します。よろしいですか？"
                                                 : "webブラウザを開きます。よろしいですか？");
    usernotice::COpenWebDlg dialog(title, text, note);
    if (dialog.DoModal(m_owner) != 1)
        return;
    // Anything but a web address could name a program or a local file for the
    // host opener; scripts only ever open pages.
    if (!internet) {
        common::DebugPrintf("%s%s", common::SJ("http または https のアドレスだけを開きます: ").c_str(),
                            text.c_str());
        return;
    }
    Launch(platform::text::SjisToUtf8(text));
}

void LOpenWeb::OpenFile(const char* path) {
    const std::string text = path ? path : "";
    const std::string lower = common::ToLower(text);
    if (!EndsWithLower(lower, "html") && !EndsWithLower(lower, "htm"))
        return;
    if (m_beforeOpen)
        m_beforeOpen();
    if (m_fileDelay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_fileDelay));
    // An absolute host path can never be taken for an address or an option.
    std::string host = platform::file::ResolvePath(text);
    if (host.empty())
        return;
    std::error_code error;
    host = std::filesystem::absolute(host, error).lexically_normal().string();
    if (error)
        return;
    Launch(host);
}

}  // namespace kolm0
