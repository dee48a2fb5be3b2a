/*
 * Builds split windows of fixed sizes and colours and holds what they draw against exact pixel
 * values and golden pictures. The fixture nests one grid inside a pane of another, so that a
 * single frame shows both a vertical and a horizontal bar. The tests then look at successive
 * stages of drawing: the bars' own back buffers, the frame's canvas, and the canvas as a desktop
 * window presents it. Each test starts with Open, which chooses the backend and the clock before
 * it makes a window, and TearDown puts both back once the windows are gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/inspector_kit/tests/kit_fixture.h"

namespace {

using namespace inspectorkittest;
using inspectorkit::KitFlavour;

// The bar colour of the pictures: red 250 wraps to 14 in the lighter band,
// blue 10 to 246 in the darker one.
constexpr std::uint32_t kBarColour = 250 | 200 << 8 | 10 << 16;

// Asks for the address of every row instead of stepping through one block, so the result is width
// * height pixels, top row first, however the surface lays out its rows.
std::vector<std::uint32_t> BackBufferPixels(win32only::CDIBSurface& surface) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < surface.GetHeight(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(surface.GetPixelAddress(0, y));
        pixels.insert(pixels.end(), row, row + surface.GetWidth());
    }
    return pixels;
}

class Pictures : public testing::Test {
protected:
    void Open(pw::Backend backend) {
        pw::SetBackend(backend);
        pw::SetTimerClock(&TestClock);
        // A 2 x 1 grid whose right pane holds a 1 x 2 grid of its own.
        m_frame = std::make_unique<CTestFrame>("InspectorKitPictureFrame", 2, 1, KitFlavour::kParts);
        ASSERT_TRUE(
            m_frame->Open(160, 100, {{0, 0, 60, 100}, {0, 0, 40, 100}}, {0x3030C0, 0xF0F0F0}, kBarColour));
        m_inner = std::make_unique<CTestFrame>("InspectorKitPictureInner", 1, 2, KitFlavour::kSound);
        // The inner frame is a child of the right pane and fills it: 160 less the 60-wide left
        // pane and the 8-wide bar leaves 92. Its own bar lies at 40 and spans that width.
        ASSERT_TRUE(m_inner->Open(92, 100, {{0, 0, 92, 40}}, {0x40A040, 0xC08020}, kBarColour,
                                  m_frame->panes[1]->GetHandle()));
        Pump();
    }
    void TearDown() override {
        // The inner window is a child of a pane of m_frame, so it goes before its parent. The
        // clock and the backend are reset only after the last Pump.
        m_inner.reset();
        m_frame.reset();
        Pump();
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
    }
    // Both canvas tests compare with the same golden name, so the in-process and the desktop
    // backend must give one and the same picture.
    testsupport::GoldenResult CompareCanvas() {
        std::vector<std::uint32_t> canvas;
        int width = 0;
        int height = 0;
        pw::ReadWindowCanvas(m_frame->GetHandle(), canvas, width, height);
        return ComparePixels("inspector_kit_frame", width, height, canvas);
    }

    std::unique_ptr<CTestFrame> m_frame;
    std::unique_ptr<CTestFrame> m_inner;
};

TEST_F(Pictures, BarsPaintTheirBandsIntoTheirBackBuffers) {
    Open(pw::Backend::kInProcess);
    struct Bar {
        const char* golden;
        inspectorkit::CSplitWindowBorder* border;
        int width;
        int height;
    };
    const Bar bars[] = {
        {"inspector_kit_bar_vertical", m_frame->split.GetWidthBorder(0), 8, 100},
        {"inspector_kit_bar_horizontal", m_inner->split.GetHeightBorder(0), 92, 8},
    };
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.golden);
        win32only::CDIBSurface& buffer = bar.border->GetBackBuffer();
        // The size checks also guarantee that the vector below is not empty when front and back
        // are read.
        ASSERT_EQ(buffer.GetWidth(), bar.width);
        ASSERT_EQ(buffer.GetHeight(), bar.height);
        const std::vector<std::uint32_t> pixels = BackBufferPixels(buffer);
        // Lighter band first (each byte + 20, wrapping), darker band last.
        EXPECT_EQ(pixels.front() & 0xFFFFFF, 14u << 16 | 220u << 8 | 30u);
        // Each byte less 20: 250 gives 230, 200 gives 180, and 10 wraps to 246. The buffer holds
        // red in bits 16 to 23, the reverse of kBarColour, where red is the lowest byte. First and
        // last pixel are opposite corners, so the two checks suit both bar directions.
        EXPECT_EQ(pixels.back() & 0xFFFFFF, 230u << 16 | 180u << 8 | 246u);
        const testsupport::GoldenResult result = ComparePixels(bar.golden, bar.width, bar.height, pixels);
        EXPECT_TRUE(result.matched) << result.message;
    }

    // A cross square: a lighter quarter square at the top left, a darker one
    // at three quarters.
    CTestFrame cross("InspectorKitPictureCross", 2, 2, KitFlavour::kParts);
    // This frame is local to the test, so it is destroyed before TearDown resets the clock and the
    // backend.
    ASSERT_TRUE(cross.Open(100, 100, {{0, 0, 40, 40}}, {0xFFFFFF}, kBarColour));
    inspectorkit::CSplitWindowBorder& square = *cross.split.GetCrossBorder(0, 0);
    cross.split.SetMinimumPaneSize(0, 0);
    // A wider bar gives the quarters room: 16 x 16.
    pw::MoveWindow(square.GetHandle(), 40, 40, 16, 16);
    pw::InvalidateWindow(square.GetHandle());
    const std::vector<std::uint32_t> pixels = BackBufferPixels(square.GetBackBuffer());
    // 16 * 16 pixels show that the buffer followed the new size; the indexes below, up to 255,
    // rely on it.
    ASSERT_EQ(pixels.size(), 256u);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 14u << 16 | 220u << 8 | 30u);
    // Pixel (4, 4) is the first on the diagonal past the lighter square, as a quarter of 16 is 4,
    // and keeps the plain bar colour.
    EXPECT_EQ(pixels[4 * 16 + 4] & 0xFFFFFF, 250u << 16 | 200u << 8 | 10u);
    EXPECT_EQ(pixels[15 * 16 + 15] & 0xFFFFFF, 230u << 16 | 180u << 8 | 246u);
    const testsupport::GoldenResult result = ComparePixels("inspector_kit_bar_cross", 16, 16, pixels);
    EXPECT_TRUE(result.matched) << result.message;
}

TEST_F(Pictures, FrameCanvasMatchesTheReviewedPicture) {
    Open(pw::Backend::kInProcess);
    const testsupport::GoldenResult result = CompareCanvas();
    EXPECT_TRUE(result.matched) << result.message;
}

// On SDL's offscreen driver the window is hidden but presents: what it
// shows reads back as its canvas, pixel for pixel.
TEST_F(Pictures, PresentedFrameEqualsTheCanvas) {
    Open(pw::Backend::kAuto);
    // kAuto may settle on another backend where no desktop window can be had, and then there is
    // nothing presented to compare.
    if (pw::WindowBackend(m_frame->GetHandle()) != pw::Backend::kDesktop)
        GTEST_SKIP() << "no desktop window here";
    std::vector<std::uint32_t> canvas;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(pw::ReadWindowCanvas(m_frame->GetHandle(), canvas, width, height));
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(pw::PresentWindowCanvas(m_frame->GetHandle(), &shown));
    ASSERT_EQ(shown.size(), canvas.size());
    EXPECT_TRUE(shown == canvas);
    const testsupport::GoldenResult result = CompareCanvas();
    EXPECT_TRUE(result.matched) << result.message;
}

}  // namespace
