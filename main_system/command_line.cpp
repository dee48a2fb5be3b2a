/*
 * Joins separate arguments into one Shift-JIS line and reads options back out of such a line.
 * MakeCommandLine places its quotes where CCmdLineCutter looks for them, so the two must change
 * together.
 */
#include "main_system/command_line.h"

#include <cinttypes>
#include <cstdio>

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "main_system/cmd_line_cutter.h"
#include "platform/text/sjis.h"

namespace kolm0 {

std::string MakeCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        const std::string text = platform::text::Utf8ToSjis(argument);
        if (!line.empty()) {
            line.push_back(' ');
        }
        // Shift-JIS trail bytes are never a space or a double quote, so plain searches do.
        const bool needsQuotes = text.empty() || text.find(' ') != std::string::npos;
        if (!needsQuotes || text.find('"') != std::string::npos) {
            line += text;
        } else if (text.size() >= 3 && (text[0] == '-' || text[0] == '/') && text[2] == '=') {
            // The cutter knows an option by its first character, so the quote goes after the
            // equals sign: -D=C:\a b becomes -D="C:\a b".
            line += text.substr(0, 3) + '"' + text.substr(3) + '"';
        } else {
            line += '"' + text + '"';
        }
    }
    return line;
}

void ReadCommandLine(const std::string& commandLine, CommandLineOptions& options) {
    CCmdLineCutter cutter;
    // A line that cannot be cut leaves every option as it was.
    if (!cutter.Cut(commandLine)) {
        return;
    }
    for (const auto& [name, value] : cutter.GetItems()) {
        // Names are matched by exact case, and others, including the empty name of bare arguments,
        // are passed over. A later D replaces an earlier one, while each P adds an id.
        if (name == "D") {
            options.dllFolderOverride = value;
        } else if (name == "H") {
            std::uintptr_t handle = 0;
            // The value is read as hexadecimal, so 1F gives 31.
            if (std::sscanf(value.c_str(), "%" SCNxPTR, &handle) == 1) {
                options.ideWindow = handle;
            } else {
                usernotice::ErrorBox("%s", common::SJ("実行引数【 H 】のパラメータが不明です").c_str());
            }
        } else if (name == "P") {
            unsigned int id = 0;
            if (std::sscanf(value.c_str(), "%u", &id) == 1) {
                options.waitProcessIds.push_back(id);
            }
        }
    }
}

}  // namespace kolm0
