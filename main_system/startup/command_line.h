#pragma once

#include <string>
#include <vector>

#include "platform/handles.h"

namespace kolm0 {

// What the start-up takes from the command line.
struct CommandLineOptions {
    // "D": folder tried first for plug-in DLLs; empty means no override.
    std::string dllFolderOverride;
    // "H": window of an outside development environment; kNoWindow when none.
    platform::WindowHandle ideWindow = platform::kNoWindow;
    // "P": processes whose end start-up waits for, in command-line order.
    std::vector<unsigned int> waitProcessIds;
};

// The command-line text of the host's arguments (UTF-8, without the program
// name): each turned into Shift-JIS and joined with spaces. An argument that
// holds a space is quoted so that it stays one item ("-D=a b" becomes
// -D="a b"); one that holds both a space and a double quote cannot be written
// and is passed unquoted.
std::string MakeCommandLine(const std::vector<std::string>& arguments);

// Cuts the command line and walks its items in order: a later "D" or "H"
// replaces an earlier one; an "H" value that is no hexadecimal number shows an
// error box and the walk goes on; a "P" value that is no decimal number is
// ignored. A rejected command line leaves options untouched and shows nothing.
void ReadCommandLine(const std::string& commandLine, CommandLineOptions& options);

}  // namespace kolm0
