/*
 * Compares the function tables of nine system libraries with text listings, one listing per
 * library. The single test walks a local array that pairs a listing name with the accessor of a
 * library's table, and hands each pair to the shared matcher.
 */
#include <gtest/gtest.h>

#include "system_libraries/anteater/anteater_adv_engine.h"
#include "system_libraries/clipboard_library.h"
#include "system_libraries/ibis_input_engine.h"
#include "system_libraries/inputstring/app.h"
#include "system_libraries/installinfo/install_info.h"
#include "system_libraries/marmot/marmot_model_engine.h"
#include "system_libraries/math/math_library.h"
#include "system_libraries/outputlog/output_log_library.h"
#include "system_libraries/systemservice/app.h"
#include "testing/library_listing.h"

namespace {

struct SListedLibrary {
    const char* m_listing;
    // Held as a function pointer, so building the array runs no library code; the loop fetches the
    // table when it calls it.
    const kolm3vm::CLibraryTable& (*m_table)();
};

TEST(SystemLibraryTables, EachTableListsTheFunctionsTheLibraryAnswers) {
    const SListedLibrary libraries[] = {
        {"Math.txt", &math::FunctionTable},
        {"InstallInfo.txt", &installinfo::FunctionTable},
        {"IbisInputEngine.txt", &ibis::FunctionTable},
        {"SystemService.txt", &systemservice::FunctionTable},
        {"InputString.txt", &inputstring::FunctionTable},
        {"Clipboard.txt", &clipboard::FunctionTable},
        {"MarmotModelEngine.txt", &marmot::FunctionTable},
        {"AnteaterADVEngine.txt", &anteater::FunctionTable},
        {"OutputLog.txt", &outputlog::FunctionTable},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports each library that differs.
    for (const SListedLibrary& library : libraries)
        EXPECT_TRUE(testsupport::TableMatchesListing(library.m_table(), library.m_listing));
}

}  // namespace
