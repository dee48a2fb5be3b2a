// The "SystemService" library over the recording services of the test main
// system: each operation reaches its interface with its arguments and writes
// the result the table gives; missing interfaces give the fall-back answers;
// capture draws through a real graphics engine on an EGL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/text/string_wrapper.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "graphics/tests/sprite_gl_support.h"
#include "platform/dialog/box_recorder.h"
#include "system_libraries/systemservice/app.h"
#include "testing/script_int_array.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"
#include "testing/test_surface.h"

namespace {

using kolm3vm::HLLCell;

// Passes a script reference as the address of the caller's variable, which the operation writes
// through, so the variable must outlive the call. Arrays are cast to IVMArray* first: the cell
// keeps no type, and the address has to be that of the interface part.
template <typename T>
HLLCell Ref(T* cell) {
    return reinterpret_cast<HLLCell>(cell);
}

HLLCell Int(int value) {
    return static_cast<HLLCell>(static_cast<std::uint32_t>(value));
}

// Hands the graphics engine out with a reference added, as the program does.
class CServiceMainSystem : public testsupport::CTestMainSystem {
public:
    // The engine is answered here and everything else by the base class. AddRef before the return
    // gives the caller a reference of its own, which the caller has to release. An id listed in
    // m_missing answers null even with an engine set.
    void* QueryInterface(const GUID& id) override {
        if (common::GUIDEquals(id, mainsystem::kIID_IGraphEngine)) {
            if (m_engine == nullptr || IsGone(id))
                return nullptr;
            m_engine->AddRef();
            ++m_engineQueries;
            return m_engine;
        }
        return CTestMainSystem::QueryInterface(id);
    }
    bool IsGone(const GUID& id) const {
        for (const GUID& missing : m_missing)
            if (common::GUIDEquals(missing, id))
                return true;
        return false;
    }
    IGraphEngine* m_engine = nullptr;
    int m_engineQueries = 0;
};

// Marks a result cell that no operation has written. It is positive as an int too, so it can stand
// in the int fields of the table.
constexpr HLLCell kUntouched = 0x5A5A5A5A;

class SystemServiceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(&m_system));
        m_system.m_volume = m_system.m_recorded.VolumeValancer();
        m_system.m_gameName = "Game";
        // The path ends in a backslash; operation 33 gives it back as it stands, and the manual is
        // looked for below it.
        m_system.m_gamePath = m_folder.System() + "\\";
        graph::Create();
        surfacefactory::Create();
        ASSERT_TRUE(systemservice::Create());
    }
    void TearDown() override {
        systemservice::Destroy();
        surfacefactory::Destroy();
        graph::Destroy();
        mainsystem::Destroy();
    }

    // Runs the operation; the result cell starts as a marker.
    bool Run(int op, std::initializer_list<HLLCell> args = {}) {
        std::vector<HLLCell> block(args);
        // Eight cells, zero where not given, let an operation read arguments a test does not pass.
        block.resize(8, 0);
        m_result = kUntouched;
        return systemservice::HLLDispatch(op, block.data(), &m_result);
    }
    int Result() const { return static_cast<int>(static_cast<std::uint32_t>(m_result)); }
    std::vector<std::string>& Calls() { return m_system.m_recorded.m_calls; }

    testsupport::TempFolder m_folder{"veltorun-systemservice"};
    CServiceMainSystem m_system;
    HLLCell m_result = 0;
};

// Ops with int arguments: the result and the call each one makes.
struct OpCase {
    // Also becomes the test's name through the generator at the end of the table, so it must be
    // unique and made of letters and digits.
    const char* name;
    int op;
    int a0, a1;
    int result;  // kUntouched for "no result"
    std::string call;
};

class SystemServiceOpTest : public SystemServiceTest, public testing::WithParamInterface<OpCase> {};

TEST_P(SystemServiceOpTest, ReachesItsInterface) {
    const OpCase& c = GetParam();
    ASSERT_TRUE(Run(c.op, {Int(c.a0), Int(c.a1)}));
    // A table entry of kUntouched asks that the whole cell still hold the marker; other results
    // are compared as signed ints, so the cell's upper half does not count.
    if (c.result == static_cast<int>(kUntouched))
        EXPECT_EQ(m_result, kUntouched);
    else
        EXPECT_EQ(Result(), c.result);
    // An empty call means that nothing may be recorded, so a refused index or kind must be stopped
    // before it reaches the interface.
    const std::vector<std::string> expected =
        c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call};
    EXPECT_EQ(Calls(), expected);
}

constexpr int kNone = static_cast<int>(kUntouched);

// There are 3 volume groups, so 3 is the first index refused, as is -1. SetCursorConfig shows a
// value turned into 0 or 1: 5 is passed and 1 arrives. Kind 7 of the window settings and kind 3 of
// the cursor settings are refused with 0. The last two entries run without a graphics engine,
// because this fixture hands none out.
INSTANTIATE_TEST_SUITE_P(
    Table, SystemServiceOpTest,
    testing::Values(
        OpCase{"VolumeCount", 0, 0, 0, 3, ""}, OpCase{"SetVolume", 6, 1, 50, 1, "SetVolume 1 50"},
        OpCase{"SetVolumeMute", 7, 2, 1, 1, "SetMute 2 1"}, OpCase{"SetVolumeBadIndex", 6, 3, 50, 0, ""},
        OpCase{"SetMuteNegative", 7, -1, 1, 0, ""}, OpCase{"GameVersion", 8, 0, 0, 100, ""},
        OpCase{"IsFullScreen", 10, 0, 0, 0, ""}, OpCase{"ChangeToWindow", 11, 0, 0, 1, "LeaveFullScreen"},
        OpCase{"ChangeToFullScreen", 12, 0, 0, 1, "EnterFullScreen"},
        OpCase{"RestoreWindow", 13, 0, 0, 1, "ResetWindowPosition"},
        OpCase{"RebuildScreen", 14, 0, 0, 1, "UpdateScreen"}, OpCase{"ViewWidth", 15, 0, 0, 320, ""},
        OpCase{"ViewHeight", 16, 0, 0, 240, ""}, OpCase{"ScreenWidth", 17, 0, 0, 320, ""},
        OpCase{"ScreenHeight", 18, 0, 0, 240, ""},
        OpCase{"SetFreeResize", 21, 1, 0, kNone, "SetFreeResize 1"}, OpCase{"IsFreeResize", 22, 0, 0, 0, ""},
        OpCase{"IsReady", 23, 0, 0, 1, ""}, OpCase{"Prepare", 24, 0, 0, 1, ""},
        OpCase{"SetOption0", 25, 2, 0, 1, "SetOption 0 2"}, OpCase{"GetOption0", 26, 0, 0, 0, ""},
        OpCase{"SetOption1", 27, 0, 0, 1, "SetOption 1 0"}, OpCase{"GetOption1", 28, 0, 0, 1, ""},
        OpCase{"SetWindowSetting", 29, 4, 1, 1, "SetWindowSetting 4 1"},
        OpCase{"SetWindowSettingKind7", 29, 7, 1, 0, ""},
        OpCase{"SetCursorConfig", 31, 2, 5, 1, "SetCursorConfig 2 1"},
        OpCase{"SetCursorConfigKind3", 31, 3, 1, 0, ""}, OpCase{"IsResetRequested", 36, 0, 0, 0, ""},
        OpCase{"HasEvent", 39, 0, 0, 0, ""}, OpCase{"SuppressScreensaver", 41, 0, 0, kNone, "SetDisable 1"},
        OpCase{"TextureMemoryNoEngine", 42, 0, 0, 0, ""}, OpCase{"TextureOptionNoEngine", 44, 0, 0, 0, ""}),
    [](const testing::TestParamInfo<OpCase>& info) { return info.param.name; });

TEST_F(SystemServiceTest, ReferenceOperationsWriteTheirValues) {
    common::CStringWrapper text("unchanged");
    ASSERT_TRUE(Run(1, {Int(0), Ref(&text)}));
    EXPECT_EQ(Result(), 1);
    EXPECT_EQ(text.Str(), "BGM");
    // A group without a name: false, nothing written.
    text.Set("unchanged");
    ASSERT_TRUE(Run(1, {Int(2), Ref(&text)}));
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(text.Str(), "unchanged");

    int value = -7;
    ASSERT_TRUE(Run(2, {Int(1), Ref(&value)}));
    EXPECT_EQ(value, 60);
    ASSERT_TRUE(Run(3, {Int(1), Ref(&value)}));
    EXPECT_EQ(value, 90);
    ASSERT_TRUE(Run(4, {Int(1), Ref(&value)}));
    EXPECT_EQ(value, 1);

    common::CStringWrapper name("Music");
    ASSERT_TRUE(Run(5, {Int(0), Ref(&name)}));
    EXPECT_EQ(Result(), 1);
    EXPECT_EQ(Calls().back(), "SetName 0 Music");

    // The volume object clamps: 150 leaves 100.
    ASSERT_TRUE(Run(6, {Int(0), Int(150)}));
    ASSERT_TRUE(Run(2, {Int(0), Ref(&value)}));
    EXPECT_EQ(value, 100);

    // Indexes -1 and the count: false, no reference written.
    for (int op = 1; op <= 7; ++op) {
        for (int index : {-1, 3}) {
            value = -7;
            text.Set("unchanged");
            // Operations 1 and 5 need a text reference, 2 to 4 an int reference, 6 and 7 a plain
            // value. The cell has no type, so a plain 1 given to the others could be taken for an
            // address.
            const HLLCell target = op == 1 || op == 5 ? Ref(&text) : op <= 4 ? Ref(&value) : Int(1);
            ASSERT_TRUE(Run(op, {Int(index), target}));
            EXPECT_EQ(Result(), 0) << op << " " << index;
            EXPECT_EQ(value, -7);
            EXPECT_EQ(text.Str(), "unchanged");
        }
    }

    ASSERT_TRUE(Run(9, {Ref(&text)}));
    EXPECT_EQ(text.Str(), "Game");
    ASSERT_TRUE(Run(33, {Ref(&text)}));
    EXPECT_EQ(text.Str(), m_folder.System() + "\\");
    ASSERT_TRUE(Run(45, {Ref(&text)}));
    EXPECT_EQ(text.Str(), "VeltoRun");

    m_system.m_recorded.m_windowSettings[3] = 1;
    ASSERT_TRUE(Run(30, {Int(3), Ref(&value)}));
    EXPECT_EQ(Result(), 1);
    EXPECT_EQ(value, 1);
    m_system.m_recorded.m_cursorConfig[1] = 9;
    ASSERT_TRUE(Run(32, {Int(1), Ref(&value)}));
    EXPECT_EQ(value, 1);
    value = -7;
    ASSERT_TRUE(Run(32, {Int(5), Ref(&value)}));
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(value, -7);

    // The empty event queue: false, the variable untouched.
    ASSERT_TRUE(Run(40, {Ref(&value)}));
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(value, -7);

    m_system.m_resetCalls = 1;
    ASSERT_TRUE(Run(36));
    EXPECT_EQ(Result(), 1);
    // 46 and -1 lie just past the ends of the operation numbers. There the dispatch itself answers
    // false, unlike a refused argument, which is a true dispatch with result 0.
    EXPECT_FALSE(Run(46));
    EXPECT_FALSE(Run(-1));
}

TEST_F(SystemServiceTest, DateAndTimeAreTheLocalClock) {
    int year = 0, month = 0, day = 0, weekday = -1, hour = -1, minute = -1, second = -1;
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(Run(34, {Ref(&year), Ref(&month), Ref(&day), Ref(&weekday)}));
    ASSERT_TRUE(Run(35, {Ref(&hour), Ref(&minute), Ref(&second)}));
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(m_result, kUntouched);
    // The parts are turned back into one time_t that must lie between the two clock readings. The
    // script gets the full year and months from 1, where tm wants years since 1900 and months from
    // 0: 2024 and 3 become 124 and 2.
    std::tm read{};
    read.tm_year = year - 1900;
    read.tm_mon = month - 1;
    read.tm_mday = day;
    read.tm_hour = hour;
    read.tm_min = minute;
    read.tm_sec = second;
    // -1 lets mktime find out whether summer time applies; a fixed 0 would put the result an hour
    // off in summer.
    read.tm_isdst = -1;
    const std::time_t asRead = std::mktime(&read);
    EXPECT_GE(asRead, before);
    EXPECT_LE(asRead, after);
    // mktime has filled in tm_wday from the date, so it checks the script's weekday, counted from
    // Sunday as 0.
    EXPECT_EQ(read.tm_wday, weekday);
}

TEST_F(SystemServiceTest, ManualIsFoundAndOpened) {
    ASSERT_TRUE(Run(38));
    EXPECT_EQ(Result(), 0);
    ASSERT_TRUE(Run(37));
    EXPECT_TRUE(m_system.m_openedFiles.empty());
    // A folder of that name is no manual.
    std::filesystem::create_directories(m_folder.Host("Manual/index.html"));
    ASSERT_TRUE(Run(38));
    EXPECT_EQ(Result(), 0);
    std::filesystem::remove(m_folder.Host("Manual/index.html"));
    std::ofstream(m_folder.Host("Manual/index.html")) << "<html></html>";
    // The same library object now finds the file, so the look-up is made anew and the earlier
    // answer is not kept.
    ASSERT_TRUE(Run(38));
    EXPECT_EQ(Result(), 1);
    ASSERT_TRUE(Run(37));
    ASSERT_EQ(m_system.m_openedFiles.size(), 1u);
    EXPECT_EQ(m_system.m_openedFiles[0], m_folder.System() + "\\Manual\\index.html");
}

// Each of the fourteen interfaces missing in turn.
class SystemServiceMissingTest : public SystemServiceTest, public testing::WithParamInterface<GUID> {};

TEST_P(SystemServiceMissingTest, GivesTheFallBackAnswersAndBindsLater) {
    // The service lookup itself missing: no main system registered.
    const bool lookup = common::GUIDEquals(GetParam(), mainsystem::kIID_IMainSystem);
    if (lookup) {
        ASSERT_TRUE(mainsystem::Register(static_cast<IMainSystem*>(nullptr)));
    } else {
        // The library was created in SetUp with everything present, so this has an effect only
        // because interfaces are looked up at a later call, not in Create.
        m_system.m_missing = {GetParam()};
    }
    // One missing interface is enough to make all of these answer 0, also those that serve another
    // interface which is present: with just IOpenWeb gone, the volume count from operation 0 is 0,
    // not 3.
    for (int op : {23, 0, 8, 10, 15, 16, 17, 18, 22}) {
        ASSERT_TRUE(Run(op));
        EXPECT_EQ(Result(), 0) << "op " << op;
    }
    int value = -7;
    // Here the fall-back answer is 1, and the variable behind a reference stays as it was. The odd
    // operations set and take a plain value, the even ones read and need an address.
    for (int op : {29, 30, 31, 32}) {
        ASSERT_TRUE(Run(op, {Int(1), op % 2 ? Int(1) : Ref(&value)}));
        EXPECT_EQ(Result(), 1) << "op " << op;
    }
    EXPECT_EQ(value, -7);
    ASSERT_TRUE(Run(36));
    EXPECT_EQ(Result(), 1);
    ASSERT_TRUE(Run(24));
    EXPECT_EQ(Result(), 1);
    ASSERT_TRUE(Run(41));
    ASSERT_TRUE(Run(13));
    EXPECT_EQ(Result(), 0);
    // The interfaces still present must not have been used either: operations 13 and 41 would
    // otherwise leave a call.
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(systemservice::GetScreenSize(), std::make_pair(0, 0));
    EXPECT_FALSE(Run(46));

    // The library object stays the same. With the interface back, the next operation binds and
    // answers as usual, so a failed look-up must not be remembered.
    m_system.m_missing.clear();
    if (lookup) {
        ASSERT_TRUE(mainsystem::Register(&m_system));
    }
    ASSERT_TRUE(Run(23));
    EXPECT_EQ(Result(), 1);
    EXPECT_EQ(systemservice::GetScreenSize(), std::make_pair(320, 240));
}

// The graphics engine is not in this list: SystemServiceTest hands none out, and operation 23
// still answers 1 there.
INSTANTIATE_TEST_SUITE_P(Interfaces, SystemServiceMissingTest,
                         testing::Values(mainsystem::kIID_IVolumeValancer, mainsystem::kIID_IGameVersion,
                                         graph::kIID_IGraph, mainsystem::kIID_IFullScreen,
                                         mainsystem::kIID_IDXOption, mainsystem::kIID_IKolm0Ini,
                                         mainsystem::kIID_IKolmxPath, mainsystem::kIID_IWindowSetting,
                                         mainsystem::kIID_IMouseCursorConfig,
                                         mainsystem::kIID_IDisableScreensaver, mainsystem::kIID_MainWindow4,
                                         mainsystem::kIID_IOpenWeb, mainsystem::kIID_IReset2,
                                         mainsystem::kIID_IMainSystem));

TEST(SystemServiceNoObjectTest, GivesNoScreenSizeAndFailsCalls) {
    systemservice::Destroy();
    EXPECT_EQ(systemservice::GetScreenSize(), std::make_pair(0, 0));
    HLLCell result = 0;
    EXPECT_FALSE(systemservice::HLLDispatch(23, nullptr, &result));
}

// Capture through a real graphics engine whose one plug-in draws a pattern
// over the whole 64 x 48 screen.
class CCaptureScreen final : public graphtest::SpriteGlTest, public IDXPlugin {
public:
    // False when there is no usable context or the texture cannot be made; the caller then skips
    // the test. The plug-in is added last, once Draw has a texture.
    bool Start(int width, int height) {
        StartEngine(0, width, height);
        if (!m_context->IsValid() || !m_engine)
            return false;
        auto* surface = new testsupport::CTestSurface(width, height, true, false);
        surface->Fill([](int x, int y) {
            // The channels follow different formulas, so a shifted or swapped picture shows. The
            // first sum reaches 63 * 3 + 47 * 5 = 424 and runs past its 8 bits into the alpha
            // byte, which is already 0xFF and swallows the excess.
            return 0xFF000000u | static_cast<std::uint32_t>(x * 3 + y * 5) << 16 |
                   static_cast<std::uint32_t>(x * y % 251) << 8 |
                   static_cast<std::uint32_t>((x + 7 * y) * 11 % 256);
        });
        m_texture = m_engine->CreateTexture();
        const bool made = m_texture->CreateFromSurface(surface, false);
        surface->Release();
        return made && m_engine->AddPlugin(this);
    }
    void Stop() {
        if (m_engine) {
            // The plug-in goes first, so that the engine cannot call Draw with a released texture.
            m_engine->RemovePlugin(this);
            if (m_texture)
                m_texture->Release();
        }
        StopEngine();
    }
    IGraphEngine* Engine() { return m_engine.get(); }
    // The base is a test class; the empty body lets an object of it be held as a member.
    void TestBody() override {}
    // Fixed counts, as the object belongs to the test that holds it and is not deleted through
    // Release.
    int AddRef() override { return 2; }
    int Release() override { return 1; }
    bool Build() override { return true; }
    bool NeedsDevice() override { return true; }
    void ReleaseResources() override {}
    bool Draw() override {
        DrawTexture(m_texture, 0, 0, m_texture->GetTextureWidth(), m_texture->GetTextureHeight());
        return !::testing::Test::HasFatalFailure();
    }

private:
    ITexture* m_texture = nullptr;
};

class SystemServiceCaptureTest : public SystemServiceTest {
protected:
    static constexpr int kW = 64;
    static constexpr int kH = 48;
    void SetUp() override {
        SystemServiceTest::SetUp();
        // GTEST_SKIP returns from SetUp, but TearDown still runs, so m_frame can be null there and
        // has to be tested.
        if (!m_screen.Start(kW, kH))
            GTEST_SKIP() << "no EGL context on this machine";
        m_system.m_recorded.m_width = kW;
        m_system.m_recorded.m_height = kH;
        m_system.m_engine = m_screen.Engine();
        // The frame as the engine draws it.
        ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
        m_frame = factory->CreateColour(kW, kH, 32);
        factory->Release();
        // The reference picture comes from the same engine and plug-in, so the captures are
        // compared with what is really drawn and not with the pattern's formula.
        ASSERT_TRUE(m_screen.Engine()->DrawViewToSurface(m_frame));
    }
    void TearDown() override {
        if (m_frame)
            m_frame->Release();
        // Taken back before Stop, so that the main system cannot hand out an engine that is gone.
        m_system.m_engine = nullptr;
        m_screen.Stop();
        SystemServiceTest::TearDown();
    }
    std::uint32_t FramePixel(ISurface* surface, int x, int y) {
        std::uint32_t value = 0;
        std::memcpy(&value, surface->GetPixelAddress(x, y), 4);
        return value;
    }

    CCaptureScreen m_screen;
    ISurface* m_frame = nullptr;
};

TEST_F(SystemServiceCaptureTest, RefusedDivisorsLeaveTheArray) {
    testsupport::CScriptIntArray pixels;
    pixels.m_values = {1, 2, 3};
    for (int divisor : {0, 3, -2, 128}) {
        ASSERT_TRUE(Run(20, {Ref(static_cast<IVMArray*>(&pixels)), Int(divisor)}));
        EXPECT_EQ(Result(), 0) << divisor;
        EXPECT_EQ(pixels.m_values, (std::vector<int>{1, 2, 3}));
    }
    // No engine handed out, or an array that cannot grow.
    m_system.m_engine = nullptr;
    ASSERT_TRUE(Run(19, {Ref(static_cast<IVMArray*>(&pixels))}));
    EXPECT_EQ(Result(), 0);
    m_system.m_engine = m_screen.Engine();
    // The three ints are too few for 64 * 48 = 3072 pixels, so the array would have to grow, and
    // the refusal must end in 0 with its values intact.
    pixels.m_failAlloc = true;
    ASSERT_TRUE(Run(19, {Ref(static_cast<IVMArray*>(&pixels))}));
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(pixels.m_values, (std::vector<int>{1, 2, 3}));
}

TEST_F(SystemServiceCaptureTest, ReducedCapturesAreTheBilinearReductionOfTheFrame) {
    for (int divisor : {1, 2, 4}) {
        testsupport::CScriptIntArray pixels;
        if (divisor == 1)
            ASSERT_TRUE(Run(19, {Ref(static_cast<IVMArray*>(&pixels))}));
        else
            ASSERT_TRUE(Run(20, {Ref(static_cast<IVMArray*>(&pixels)), Int(divisor)}));
        EXPECT_EQ(Result(), 1);
        const int w = kW / divisor;
        const int h = kH / divisor;
        ASSERT_EQ(pixels.m_values.size(), static_cast<std::size_t>(w * h)) << divisor;
        // The expected picture: the drawn frame reduced here, with 8-bit
        // weights between each sample and its right and lower neighbour.
        const auto tap = [](int position, int size, int& first, int& second) {
            first = position >> 8;
            second = first >= size - 1 ? first : first + 1;
            return position & 0xFF;
        };
        // The shift rounds down, also for falling values: from 10 to 5 with weight 128 it gives 10
        // + (-640 >> 8) = 10 - 3 = 7.
        const auto lerp = [](int p, int q, int f) { return p + (((q - p) * f) >> 8); };
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int x0, x1, y0, y1;
                // For divisor 2, x = 5 gives 5 * 64 * 256 / 32 = 2560, which is sample 10 with
                // weight 0.
                const int fx = tap(x * kW * 256 / w, kW, x0, x1);
                const int fy = tap(y * kH * 256 / h, kH, y0, y1);
                std::uint32_t expected = 0;
                for (int c = 0; c < 3; ++c) {
                    const auto at = [&](int px, int py) {
                        return static_cast<int>(FramePixel(m_frame, px, py) >> (8 * c) & 0xFF);
                    };
                    // Both rows are blended across first and then with each other. Each step cuts
                    // to whole numbers, so the order is part of the expected value.
                    const int v =
                        lerp(lerp(at(x0, y0), at(x1, y0), fx), lerp(at(x0, y1), at(x1, y1), fx), fy);
                    expected |= static_cast<std::uint32_t>(v) << (8 * c);
                }
                const auto got =
                    static_cast<std::uint32_t>(pixels.m_values[static_cast<std::size_t>(y * w + x)]);
                wrong += (got & 0xFFFFFF) != expected;
            }
        EXPECT_EQ(wrong, 0) << divisor;

        // Again into the same array, scribbled over: it already holds one row
        // of that many ints, so it is written over in place, not allocated anew.
        const std::vector<int> first = pixels.m_values;
        std::fill(pixels.m_values.begin(), pixels.m_values.end(), -1);
        // Any attempt to allocate would now fail, so an answer of 1 shows that the array was
        // reused.
        pixels.m_failAlloc = true;
        if (divisor == 1)
            ASSERT_TRUE(Run(19, {Ref(static_cast<IVMArray*>(&pixels))}));
        else
            ASSERT_TRUE(Run(20, {Ref(static_cast<IVMArray*>(&pixels)), Int(divisor)}));
        EXPECT_EQ(Result(), 1) << divisor;
        EXPECT_EQ(pixels.m_values, first) << divisor;
    }
}

// A game that binds no drawing library: the engine was handed out, but no
// plug-in and no presenter made its device. The capture still answers true
// with the screen as it stands, nothing drawn (black), whole and reduced,
// without a box (SystemService capture, operations 19 and 20).
class SystemServiceCaptureWithoutDeviceTest : public SystemServiceTest {
protected:
    static constexpr int kW = 64;
    static constexpr int kH = 48;
    void SetUp() override {
        SystemServiceTest::SetUp();
        m_context = std::make_unique<testsupport::CEglTestContext>(kW, kH);
        if (!m_context->IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        platform::gpu::RegisterWindowContext(graphtest::kTestWindow, m_context.get());
        // Remembers that the context was registered, since after a skip TearDown must not take
        // back what was never put in.
        m_registered = true;
        m_engine.reset(new graphengine::CGraphEngine(0, graphtest::kTestWindow, &m_option, kW, kH));
        m_system.m_recorded.m_width = kW;
        m_system.m_recorded.m_height = kH;
        m_system.m_engine = m_engine.get();
    }
    void TearDown() override {
        // The engine goes while its window still has the registered context, and the context
        // itself goes last.
        m_system.m_engine = nullptr;
        m_engine.reset();
        if (m_registered)
            platform::gpu::UnregisterWindowContext(graphtest::kTestWindow);
        m_context.reset();
        SystemServiceTest::TearDown();
    }

    platform::dialog::CBoxRecorder m_boxes;
    std::unique_ptr<testsupport::CEglTestContext> m_context;
    bool m_registered = false;
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
};

TEST_F(SystemServiceCaptureWithoutDeviceTest, CapturesTheUndrawnScreenFromTheFirstCall) {
    ASSERT_FALSE(m_engine->HasDevice());
    for (int divisor : {2, 1}) {
        SCOPED_TRACE(divisor);
        testsupport::CScriptIntArray pixels;
        pixels.m_values = {7, 7, 7};
        if (divisor == 1)
            ASSERT_TRUE(Run(19, {Ref(static_cast<IVMArray*>(&pixels))}));
        else
            ASSERT_TRUE(Run(20, {Ref(static_cast<IVMArray*>(&pixels)), Int(divisor)}));
        EXPECT_EQ(Result(), 1);
        ASSERT_EQ(pixels.m_values.size(), static_cast<std::size_t>(kW / divisor * (kH / divisor)));
        EXPECT_EQ(std::count_if(pixels.m_values.begin(), pixels.m_values.end(),
                                [](int value) { return (value & 0xFFFFFF) != 0; }),
                  0);
    }
    EXPECT_TRUE(m_engine->HasDevice());
    EXPECT_TRUE(m_boxes.RecordedTexts().empty());
}

}  // namespace
