// veltorun [GAME_FOLDER] [-D=FOLDER] [-H=WINDOW] [-P=PROCESS]: runs a game.

#include <string>
#include <thread>
#include <vector>

#include "app/component_registration.h"
#include "main_system/startup/component_table.h"
#include "main_system/program_entry.h"
#include "platform/system/heap_pages.h"
#include "platform/text/coverage_font.h"

int main(int argc, char** argv) {
    platform::system::PrepareHeapForLargeBlocks();
    // The text sprites' font files are found while the window opens.
    std::jthread fonts(platform::text::PrepareCoverageFonts);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    kolm0::CComponentTable table;
    app::RegisterComponents(table);
    return kolm0::RunProgram(arguments, table);
}
