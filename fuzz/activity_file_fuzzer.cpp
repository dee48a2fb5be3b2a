// Activity files (".pact"): the packed layout, then the activity image into a
// part list whose parts get the test views, so children, links and part
// images are all reached.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "fuzz/fuzz_support.h"
#include "parts/activities/activity_data_list.h"
#include "parts/activities/activity_part_store.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/list_part_store.h"

using partstest::CListStore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (!partsengine::CActivityDataList::UnpackFile(bytes))
        return 0;
    partstest::CGUIFixture fixture;
    fixture.UseRealWidgets();
    CListStore store(*fixture.m_list);
    partsengine::CActivityDataList list;
    fileimage::CFileImageAnalyser reader(bytes);
    if (list.LoadImage("a", reader, &store)) {
        // What loaded saves again.
        fileimage::CFileImageMaker writer;
        list.Find("a")->Save(writer, &store);
    }
    return 0;
}
