// The screen thumbnail of the "PartsEngine" library (sub-operation 6) on a
// real headless graphics engine: a CG part put on the screen by the
// operations, the frame drawn and read back, the saved file decoded.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "parts/gui_engine.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/tests/cell_array.h"
#include "parts/tests/decoded_colours.h"
#include "parts/tests/readback_fixture.h"
#include "parts/widgets/gui_parts_view.h"
#include "script_vm/vm_interface.h"

namespace partsengine::testsupport_parts {
namespace {

using kolm3vm::HLLCell;

using partstest::CArray;

class EngineScreenTest : public ReadbackFixture {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        ReadbackFixture::SetUp();
        if (HasFatalFailure())
            return;
        StartDevice(kWidth, kHeight);
        if (IsSkipped() || HasFatalFailure())
            return;
        m_system.m_services[mainsystem::kIID_MainWindow2] = static_cast<IMainWindow2*>(&m_window);
        CGUIPartsView::Register();
        ASSERT_TRUE(Create());
        CGUIEngine& engine = *GetEngine();
        // The adapters Init takes from a running main system.
        engine.GetSurfaceFactory().SetFactory(surfacefactory::GetSurfaceFactory());
        engine.GetGraph().SetGraph(graph::GetGraph());
        engine.GetStack().Init(nullptr, &engine.GetSurfaceFactory(), &engine.GetSpriteEngine(),
                               &engine.GetGraph(), &engine.GetSoundManager());
    }
    void TearDown() override {
        Destroy();
        m_system.m_services.erase(mainsystem::kIID_MainWindow2);
        ReadbackFixture::TearDown();
    }

    std::int32_t Op(int op, std::vector<HLLCell> args) {
        args.resize(std::max<std::size_t>(args.size(), 4), 0);
        HLLCell result = 0x5A5A;
        EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op;
        return static_cast<std::int32_t>(result);
    }
    // Sub-operation 6 with the name and divisor; I1 after the call.
    int SaveThumbnail(const std::string& name, int divisor) {
        CArray ints(2), floats(1), strings(1);
        ints.m_ints = {divisor, -5};
        strings.m_strings[0].Set(name.c_str());
        EXPECT_EQ(HLLDispatchEx(6, &ints, &floats, &strings), 1);
        return ints.m_ints[1];
    }
    // The colour bytes (blue, green, red) of a saved file, top row first.
    std::vector<std::uint8_t> Decoded(const std::string& hostName, int& width, int& height) {
        return partstest::DecodedColours(m_folder.Read(hostName), width, height);
    }
};

TEST_F(EngineScreenTest, ThumbnailOfTheFrameTheOperationsBuilt) {
    // "cg16" at (10, 5): its right-bottom quadrant is transparent.
    common::CStringWrapper name("cg16");
    ASSERT_EQ(Op(262, {3, reinterpret_cast<HLLCell>(&name), 0, 1}), 1);
    Op(44, {3, std::bit_cast<std::uint32_t>(10.0f), std::bit_cast<std::uint32_t>(5.0f)});
    Op(8, {16, 0, 1});
    const std::vector<std::uint8_t> frame = Frame();

    EXPECT_EQ(SaveThumbnail(m_folder.System("thumb.qnt"), 1), 1);
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> saved = Decoded("thumb.qnt", width, height);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    int wrong = 0;
    int drawn = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* expected = At(frame, x, y);
            const std::uint8_t* got = &saved[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            for (int c = 0; c < 3; ++c)
                if (std::abs(expected[c] - got[c]) > 1 && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << ": " << int{got[c]}
                                  << " against " << int{expected[c]};
            drawn += got[0] + got[1] + got[2] != 0 ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
    // The opaque three quadrants of the CG, nothing else.
    EXPECT_EQ(drawn, 3 * 8 * 8);

    // A folder that is not there: 0, and no file.
    EXPECT_EQ(SaveThumbnail(m_folder.System("missing\\thumb.qnt"), 1), 0);
    EXPECT_FALSE(m_folder.Exists("missing"));
}

}  // namespace
}  // namespace partsengine::testsupport_parts
