// Each built-in library's table against the listing of the numbers and names
// it answered before it had a table.
#include <gtest/gtest.h>

#include "system_libraries/anteater/anteater_adv_engine.h"
#include "system_libraries/clipboard_library.h"
#include "system_libraries/commonsystemdata/common_system_data.h"
#include "system_libraries/crayfish/crayfish_log_viewer.h"
#include "system_libraries/filedialog/file_dialog_library.h"
#include "system_libraries/fileoperation/file_operation.h"
#include "system_libraries/httpdownloader/http_downloader.h"
#include "system_libraries/ibis_input_engine.h"
#include "system_libraries/inputstring/app.h"
#include "system_libraries/installinfo/install_info.h"
#include "system_libraries/marmot/marmot_model_engine.h"
#include "system_libraries/math/math_library.h"
#include "system_libraries/msgskip/msg_skip.h"
#include "system_libraries/outputlog/output_log_library.h"
#include "system_libraries/passregister/manager.h"
#include "system_libraries/systemservice/app.h"
#include "system_libraries/textfilewriter/text_file_writer.h"
#include "system_libraries/vsfile/vs_file.h"
#include "testing/library_listing.h"

namespace {

// The unnamed namespace gives this type internal linkage, so another test file linked into the
// same program can define a type of the same name.
struct SListedLibrary {
    const char* m_listing;
    // Called once for each row while the test runs, not when the array is initialised, so the
    // array needs no library to be set up first.
    const kolm3vm::CLibraryTable& (*m_table)();
};

// Eighteen rows, in no order the test depends on: each is compared by itself. A new library needs
// its own row, with the listing name and the accessor of that same library, or its table goes
// unchecked.
constexpr SListedLibrary kListedLibraries[] = {
    {"Math.txt", &math::FunctionTable},
    {"InstallInfo.txt", &installinfo::FunctionTable},
    {"IbisInputEngine.txt", &ibis::FunctionTable},
    {"SystemService.txt", &systemservice::FunctionTable},
    {"InputString.txt", &inputstring::FunctionTable},
    {"Clipboard.txt", &clipboard::FunctionTable},
    {"MarmotModelEngine.txt", &marmot::FunctionTable},
    {"AnteaterADVEngine.txt", &anteater::FunctionTable},
    {"OutputLog.txt", &outputlog::FunctionTable},
    {"HTTPDownloader.txt", &httpdownloader::FunctionTable},
    {"TextFileWriter.txt", &textfilewriter::FunctionTable},
    {"FileOperation.txt", &fileoperation::FunctionTable},
    {"CrayfishLogViewer.txt", &crayfish::FunctionTable},
    {"FileDialog.txt", &filedialog::FunctionTable},
    {"MsgSkip.txt", &msgskip::FunctionTable},
    {"PassRegister.txt", &passregister::FunctionTable},
    {"VSFile.txt", &vsfile::FunctionTable},
    {"CommonSystemData.txt", &commonsystemdata::FunctionTable},
};

TEST(LibraryTables, EachTableListsWhatItsLibraryAnswered) {
    // The expression text is the same for each row, so the listing name is streamed into the
    // failure to tell which library differs. The expectation is non-fatal, so later rows still
    // run.
    for (const SListedLibrary& library : kListedLibraries)
        EXPECT_TRUE(testsupport::TableMatchesListing(library.m_table(), library.m_listing)) << library.m_listing;
}

}  // namespace
