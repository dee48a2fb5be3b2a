// Activity images as they are before packing into a ".pact" file, so that
// mutations reach the part records and the named values: the image packs and
// unpacks to itself, then loads into a part list whose parts get the test
// views, and is saved again when it loads.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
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
    const std::vector<std::uint8_t> image(data, data + size);
    std::vector<std::uint8_t> bytes = image;
    if (!partsengine::CActivityDataList::PackFile(bytes))
        __builtin_trap();
    if (!image.empty() && (!partsengine::CActivityDataList::UnpackFile(bytes) || bytes != image))
        __builtin_trap();
    partstest::CGUIFixture fixture;
    fixture.UseRealWidgets();
    CListStore store(*fixture.m_list);
    partsengine::CActivityDataList list;
    fileimage::CFileImageAnalyser reader(image);
    if (list.LoadImage("a", reader, &store)) {
        fileimage::CFileImageMaker writer;
        list.Find("a")->Save(writer, &store);
    }
    return 0;
}
