// Each library's table against the listing of what scripts could call.
#include <gtest/gtest.h>

#include "system_libraries/commonsystemdata/common_system_data.h"
#include "system_libraries/crayfish/crayfish_log_viewer.h"
#include "system_libraries/filedialog/file_dialog_library.h"
#include "system_libraries/fileoperation/file_operation.h"
#include "system_libraries/httpdownloader/http_downloader.h"
#include "system_libraries/msgskip/msg_skip.h"
#include "system_libraries/passregister/manager.h"
#include "system_libraries/textfilewriter/text_file_writer.h"
#include "system_libraries/vsfile/vs_file.h"
#include "testing/library_listing.h"

namespace {

struct SListedLibrary {
    const char* m_listing;
    // A function's address is a constant expression, which lets the array below be constexpr
    // whatever the accessor does when it is called.
    const kolm3vm::CLibraryTable& (*m_table)();
};

// Nothing but the row ties a listing to its library: the accessors share one signature, so a row
// with the wrong one still compiles and only the comparison can show it. A library without a row
// here is not checked by this test.
constexpr SListedLibrary kListedLibraries[] = {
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

TEST(SystemLibraryTables, EachTableListsWhatItsLibraryAnswered) {
    // A mismatch does not end the loop, so the libraries after it are still compared.
    for (const SListedLibrary& library : kListedLibraries)
        EXPECT_TRUE(testsupport::TableMatchesListing(library.m_table(), library.m_listing));
}

}  // namespace
