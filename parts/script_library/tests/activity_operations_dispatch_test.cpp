// The activity operations through the library's dispatcher: the defaults with
// no activity, the bookkeeping sub-operations, script arrays that bring an
// activity back under new part numbers, and activity files in and out of
// development mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data_files/qpk/qpk_factory.h"
#include "foundation/app.h"
#include "foundation/debug_printf.h"
#include "foundation/files/file_path.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_wrapper.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/gui_engine.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/tests/gui_fixture.h"
#include "script_vm/vm_interface.h"
#include "testing/qpk_writer.h"
#include "testing/script_int_array.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"

namespace {

using namespace partsengine;
using kolm3vm::HLLCell;
using CIntArray = testsupport::CScriptIntArray;

// The three arrays of operation 0, sized for every activity sub-operation.
struct SubArrays {
    // -7 and "?" mark elements that no call has written: they differ from the defaults 0 and "",
    // so a test can tell a written default from an element left alone.
    SubArrays() : ints(kCells, -7), strings(kCells, common::CStringWrapper(std::string(1, '?'))) {}
    // Four, because sub-operations 27 and 28 use S3, and a sub-operation runs only when each array
    // has as many elements as it needs.
    static constexpr int kCells = 4;

    // Int, float and string arrays over the vectors above.
    class CView : public IVMArray {
    public:
        // Keeps pointers to the vectors, which must outlive the view. A null vector makes the
        // matching getter return null, so each view can back one kind of element; the floats are
        // the view's own and start at 0.
        CView(std::vector<int>* ints, std::vector<common::CStringWrapper>* strings)
            : m_i(ints), m_s(strings) {}
        int GetElementType() override { return 0; }
        const char* GetStructTypeName() override { return nullptr; }
        int GetNumof() override { return kCells; }
        int GetRank() override { return 1; }
        // at() throws on a bad index, so a sub-operation that reaches past the four cells fails
        // the test instead of touching other memory.
        int* GetIntAddress(int k) override { return m_i ? &m_i->at(static_cast<std::size_t>(k)) : nullptr; }
        float* GetFloatAddress(int k) override { return &m_f[static_cast<std::size_t>(k)]; }
        IString* GetString(int k) override { return m_s ? &m_s->at(static_cast<std::size_t>(k)) : nullptr; }
        IVMStruct* GetStruct(int) override { return nullptr; }
        IVMArray* GetArray(int) override { return nullptr; }
        // The setters and the resizing calls refuse, so results reach the vectors through the
        // addresses handed out above.
        bool SetInt(int, int) override { return false; }
        bool SetFloat(int, float) override { return false; }
        bool SetString(int, const char*) override { return false; }
        bool Alloc(const int*, int) override { return false; }
        bool Realloc(const int*, int) override { return false; }
        bool Free() override { return false; }

    private:
        std::vector<int>* m_i;
        std::vector<common::CStringWrapper>* m_s;
        float m_f[kCells] = {};
    };

    std::vector<int> ints;
    std::vector<common::CStringWrapper> strings;
    std::string S(int k) const { return strings[static_cast<std::size_t>(k)].Str(); }
};

// The cell carries a bare address without a type, so a caller passes a pointer to the interface
// the operation will read; Op casts its wrapper to IString first for that reason.
HLLCell PointerCell(const void* pointer) {
    return reinterpret_cast<HLLCell>(pointer);
}

// Sets up the process-wide services an engine needs; each test then calls MakeEngine for the mode
// it wants. Scripts are imitated by Sub for operation 0 and by Op for the operations that take a
// name and an array.
class ActivityDispatchTest : public testing::Test, public partstest::CGUIFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(&m_system));
        // The base folder is a global setting, so it is pointed at the temporary folder before the
        // archive factory and any engine exist.
        filesystem::SetBaseFolderPath(m_folder.System());
        qpkfactory::Create();
        // The sink captures this fixture, so TearDown must replace it before m_debug is gone.
        common::SetDebugLogSink([this](const char* text) { m_debug.emplace_back(text); });
        chipmunk::Create();
    }
    void TearDown() override {
        // The engine goes first, while the services it was made on still exist. Destroy must also
        // cope with having no engine, since one test has already called it by now.
        Destroy();
        chipmunk::Destroy();
        common::SetDebugLogSink({});
        qpkfactory::Destroy();
        mainsystem::Destroy();
        filesystem::SetBaseFolderPath("");
    }

    // A new engine with its stack and activity files ready.
    void MakeEngine(bool development) {
        // Set before Create, so that the new engine starts in the wanted mode.
        m_system.m_debugMode = development;
        // Drops the activities and parts of an earlier engine: a name used before the call is free
        // again after it.
        Destroy();
        ASSERT_TRUE(Create());
        GetEngine()->GetStack().Init(nullptr, nullptr, nullptr, nullptr, &GetEngine()->GetSoundManager());
        ASSERT_TRUE(GetEngine()->GetActivityEngine().Init());
    }

    // Sub-operation `number` with the ints and texts given (others left at
    // -7 and "?"); the arrays after the call.
    SubArrays Sub(int number, std::vector<int> ints, std::vector<std::string> texts) {
        // Takes at most kCells ints and texts, as the copies below do not check the length.
        // Elements not given keep their marks.
        SubArrays arrays;
        std::copy(ints.begin(), ints.end(), arrays.ints.begin());
        for (std::size_t k = 0; k < texts.size(); ++k)
            arrays.strings[k].Set(texts[k].c_str());
        // Each view backs one kind of element, so a sub-operation that asks the wrong array for an
        // int or a string gets null.
        SubArrays::CView in(&arrays.ints, nullptr), fl(nullptr, nullptr), st(nullptr, &arrays.strings);
        // Operation 0 takes the sub-operation's number, then the int, float and string arrays in
        // this order.
        std::vector<HLLCell> args = {static_cast<HLLCell>(number), PointerCell(&in), PointerCell(&fl),
                                     PointerCell(&st)};
        HLLCell result = 0;
        EXPECT_TRUE(HLLDispatch(0, args.data(), &result)) << number;
        // The cell result is not looked at: a sub-operation answers through the arrays.
        return arrays;
    }
    int Op(int number, const std::string& name, IVMArray* array) {
        common::CStringWrapper text(name);
        std::vector<HLLCell> args = {PointerCell(static_cast<IString*>(&text)), PointerCell(array)};
        // Neither 0 nor 1, so an operation that leaves its result unset fails the comparison in
        // the test.
        HLLCell result = 0x5A5A;
        EXPECT_TRUE(HLLDispatch(number, args.data(), &result)) << number;
        return static_cast<int>(result);
    }
    CGUIComponent* Part(std::int32_t number, std::int32_t id) {
        // Get makes the part when the stack does not hold it, so a test that a part is gone has to
        // ask Exists instead.
        CGUIComponent* part = GetEngine()->GetStack().Get(number);
        // The user value is what operation 24 reports for a released part, and it lets a test
        // recognize a part that comes back under another number.
        part->GetModel().m_userValue = id;
        return part;
    }

    ::testsupport::TempFolder m_folder{"veltorun-activity-ops"};
    ::testsupport::CTestMainSystem m_system;
    std::vector<std::string> m_debug;
};

// With no activity of the name every output gets 0 or an empty text, and
// nothing else is written (13: only I2; 30: nothing).
TEST_F(ActivityDispatchTest, MissingActivityWritesTheDefaults) {
    MakeEngine(false);
    struct Case {
        int number;
        std::vector<int> ints;           // expected ints, -7 untouched
        std::vector<std::string> texts;  // expected texts after S0 "none"
    };
    // The place of the output follows the inputs: 7 needs just the name and answers in I0, 9 takes
    // a part number in I0 and answers in I1, and 25 answers in S2 after two texts. 8, 18 and 20
    // are left out, since 8 makes the activity and the other two work with files.
    const std::vector<Case> cases = {
        {7, {0, -7, -7, -7}, {"none", "?", "?", "?"}},   {9, {-7, 0, -7, -7}, {"none", "?", "?", "?"}},
        {10, {0, -7, -7, -7}, {"none", "?", "?", "?"}},  {11, {0, -7, -7, -7}, {"none", "?", "?", "?"}},
        {12, {0, -7, -7, -7}, {"none", "?", "?", "?"}},  {13, {-7, -7, 0, -7}, {"none", "?", "?", "?"}},
        {14, {0, -7, -7, -7}, {"none", "?", "?", "?"}},  {15, {-7, 0, -7, -7}, {"none", "?", "?", "?"}},
        {16, {0, -7, -7, -7}, {"none", "?", "?", "?"}},  {17, {-7, -7, -7, -7}, {"none", "", "?", "?"}},
        {19, {0, -7, -7, -7}, {"none", "?", "?", "?"}},  {21, {-7, -7, -7, -7}, {"none", "?", "?", "?"}},
        {22, {-7, -7, -7, -7}, {"none", "?", "?", "?"}}, {23, {0, -7, -7, -7}, {"none", "?", "?", "?"}},
        {24, {0, -7, -7, -7}, {"none", "?", "?", "?"}},  {25, {-7, -7, -7, -7}, {"none", "?", "", "?"}},
        {26, {0, -7, -7, -7}, {"none", "?", "?", "?"}},  {27, {-7, -7, -7, -7}, {"none", "?", "?", "?"}},
        {28, {-7, -7, -7, -7}, {"none", "?", "?", ""}},  {29, {-7, 0, -7, -7}, {"none", "?", "?", "?"}},
        {30, {-7, -7, -7, -7}, {"none", "?", "?", "?"}}, {31, {-7, -7, -7, -7}, {"none", "?", "?", "?"}},
        {32, {-7, -7, -7, -7}, {"none", "?", "?", "?"}}, {33, {-7, -7, -7, -7}, {"none", "?", "?", "?"}},
        {34, {0, -7, -7, -7}, {"none", "?", "?", "?"}},  {35, {-7, -7, -7, -7}, {"none", "?", "?", "?"}},
        {36, {-7, -7, -7, -7}, {"none", "?", "?", "?"}}, {37, {-7, 0, -7, -7}, {"none", "?", "?", "?"}},
        {38, {0, -7, -7, -7}, {"none", "?", "?", "?"}},  {39, {-7, 0, -7, -7}, {"none", "?", "?", "?"}},
    };
    for (const Case& c : cases) {
        // Just the name is given, so any other element that is not -7 or "?" afterwards was
        // written by the sub-operation.
        const SubArrays after = Sub(c.number, {}, {"none"});
        EXPECT_EQ(after.ints, c.ints) << c.number;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(after.S(k), c.texts[static_cast<std::size_t>(k)]) << c.number << " S" << k;
    }
    // None of the calls may make the activity as a side effect.
    EXPECT_EQ(GetEngine()->GetActivityList().GetCount(), 0u);
    // Without an engine the same defaults come back.
    Destroy();
    EXPECT_EQ(Sub(7, {}, {"none"}).ints[0], 0);
    // With an engine 8 answers 1 for a new name, so 0 here means nothing was made.
    EXPECT_EQ(Sub(8, {}, {"none"}).ints[0], 0);
    EXPECT_EQ(Sub(20, {}, {"x"}).ints[0], 0);
}

// The bookkeeping of one activity, with the cases worth a test.
TEST_F(ActivityDispatchTest, NamesFlagsIntentsFunctionMapsAndNumbers) {
    MakeEngine(false);
    EXPECT_EQ(Sub(8, {}, {"menu"}).ints[0], 1);
    // The name is taken by the call before, so the second creation is refused with 0.
    EXPECT_EQ(Sub(8, {}, {"menu"}).ints[0], 0);
    EXPECT_EQ(Sub(7, {}, {"menu"}).ints[0], 1);

    // Part names: a used name or a used number is refused.
    EXPECT_EQ(Sub(9, {5}, {"menu", "b"}).ints[1], 1);
    // "a" is added after "b" so that the index lookup below can tell name order from the order of
    // adding.
    EXPECT_EQ(Sub(9, {6}, {"menu", "a"}).ints[1], 1);
    EXPECT_EQ(Sub(9, {7}, {"menu", "a"}).ints[1], 0);
    EXPECT_EQ(Sub(9, {5}, {"menu", "c"}).ints[1], 0);
    // Still two: the refused calls left nothing behind.
    EXPECT_EQ(Sub(12, {}, {"menu"}).ints[0], 2);
    // I0 is the index. In name order the entries are a (6) and b (5), so index 1 gives "b" in S1,
    // 5 in I1 and the found flag in I2.
    SubArrays entry = Sub(13, {1}, {"menu"});
    EXPECT_EQ(entry.S(1), "b");
    EXPECT_EQ(entry.ints[1], 5);
    EXPECT_EQ(entry.ints[2], 1);
    // Index 2 equals the count: the flag becomes 0, while S1 and I1 are not written.
    entry = Sub(13, {2}, {"menu"});
    EXPECT_EQ(entry.S(1), "?");
    EXPECT_EQ(entry.ints[1], -7);
    EXPECT_EQ(entry.ints[2], 0);
    EXPECT_EQ(Sub(14, {}, {"menu", "a"}).ints[0], 1);
    EXPECT_EQ(Sub(15, {6}, {"menu"}).ints[1], 1);
    // 16 goes from name to number and 17 from number to name; an unknown name gives 0 and an
    // unknown number an empty text.
    EXPECT_EQ(Sub(16, {}, {"menu", "b"}).ints[0], 5);
    EXPECT_EQ(Sub(16, {}, {"menu", "z"}).ints[0], 0);
    EXPECT_EQ(Sub(17, {6}, {"menu"}).S(1), "a");
    EXPECT_EQ(Sub(17, {9}, {"menu"}).S(1), "");
    // Removing a name that is not there still answers 1, because the answer tells whether the
    // activity exists.
    EXPECT_EQ(Sub(10, {}, {"menu", "z"}).ints[0], 1);
    EXPECT_EQ(Sub(10, {}, {"menu", "a"}).ints[0], 1);
    EXPECT_EQ(Sub(14, {}, {"menu", "a"}).ints[0], 0);
    // "b" is still in the map here, so the count of 0 below shows that 11 empties it.
    EXPECT_EQ(Sub(11, {}, {"menu"}).ints[0], 1);
    EXPECT_EQ(Sub(12, {}, {"menu"}).ints[0], 0);

    // String flags.
    Sub(31, {}, {"menu", "open"});
    // A second flag gives 33 something to clear after 32 has removed "open" by name.
    Sub(31, {}, {"menu", "shut"});
    EXPECT_EQ(Sub(34, {}, {"menu", "open"}).ints[0], 1);
    Sub(32, {}, {"menu", "open"});
    EXPECT_EQ(Sub(34, {}, {"menu", "open"}).ints[0], 0);
    Sub(33, {}, {"menu"});
    EXPECT_EQ(Sub(34, {}, {"menu", "shut"}).ints[0], 0);

    // Intents: SetIntent on three strings leaves one.
    Sub(22, {}, {"menu", "go", "x"});
    Sub(22, {}, {"menu", "go", "y"});
    Sub(22, {}, {"menu", "go", "z"});
    // 22 appends, so x, y and z are all held and index 1 is "y".
    EXPECT_EQ(Sub(24, {}, {"menu", "go"}).ints[0], 3);
    EXPECT_EQ(Sub(25, {1}, {"menu", "go"}).S(2), "y");
    // 21 replaces the whole list with "w" and stores I0 as the intent's number, which 26 reads
    // back.
    Sub(21, {42}, {"menu", "go", "w"});
    EXPECT_EQ(Sub(24, {}, {"menu", "go"}).ints[0], 1);
    EXPECT_EQ(Sub(25, {0}, {"menu", "go"}).S(2), "w");
    // Indexes past the end or below 0 write an empty text to S2 instead of leaving the "?".
    EXPECT_EQ(Sub(25, {1}, {"menu", "go"}).S(2), "");
    EXPECT_EQ(Sub(25, {-1}, {"menu", "go"}).S(2), "");
    EXPECT_EQ(Sub(26, {}, {"menu", "go"}).ints[0], 42);
    EXPECT_EQ(Sub(23, {}, {"menu", "go"}).ints[0], 1);
    EXPECT_EQ(Sub(23, {}, {"menu", "stay"}).ints[0], 0);

    // Function maps: sub-operation 30 takes its key from I1 and its index
    // from I0; a count on a map never set is 0 and makes it.
    Sub(27, {3}, {"menu", "fm", "b", "2"});
    // I0 is a number key inside the map "fm", and S2 and S3 are the entry's key and value. "b"
    // went in first, so index 1 giving "b" below shows that entries are ordered by key.
    Sub(27, {3}, {"menu", "fm", "a", "1"});
    EXPECT_EQ(Sub(28, {3}, {"menu", "fm", "a"}).S(3), "1");
    EXPECT_EQ(Sub(28, {3}, {"menu", "fm", "q"}).S(3), "");
    EXPECT_EQ(Sub(29, {3}, {"menu", "fm"}).ints[1], 2);
    SubArrays fm = Sub(30, {1, 3}, {"menu", "fm"});
    EXPECT_EQ(fm.S(2), "b");
    EXPECT_EQ(fm.S(3), "2");
    // Index 2 equals the count. Both texts are written empty, whereas 30 leaves them alone when
    // the activity is missing.
    fm = Sub(30, {2, 3}, {"menu", "fm"});
    EXPECT_EQ(fm.S(2), "");
    EXPECT_EQ(fm.S(3), "");
    EXPECT_EQ(Sub(29, {8}, {"menu", "never"}).ints[1], 0);
    // Looked up in the data itself, because asking with 29 again would make the map and hide a
    // failure of the first call.
    const CActivityData* menu = FindActivityData("menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->m_funcMaps.count("never"), 1u);
    EXPECT_EQ(menu->m_funcMaps.at("never").count(8), 1u);

    // Numbers: HasNumber 5 of {3, 7} is 0; GetNumberAt -1 and count give 0.
    Sub(35, {7}, {"menu"});
    Sub(35, {3}, {"menu"});
    Sub(35, {3}, {"menu"});
    // 3 was added twice and counts once.
    EXPECT_EQ(Sub(38, {}, {"menu"}).ints[0], 2);
    EXPECT_EQ(Sub(37, {5}, {"menu"}).ints[1], 0);
    EXPECT_EQ(Sub(37, {7}, {"menu"}).ints[1], 1);
    // 7 was added first, yet index 0 gives 3: the numbers are kept in ascending order.
    EXPECT_EQ(Sub(39, {0}, {"menu"}).ints[1], 3);
    EXPECT_EQ(Sub(39, {1}, {"menu"}).ints[1], 7);
    EXPECT_EQ(Sub(39, {-1}, {"menu"}).ints[1], 0);
    EXPECT_EQ(Sub(39, {2}, {"menu"}).ints[1], 0);
    Sub(36, {7}, {"menu"});
    EXPECT_EQ(Sub(38, {}, {"menu"}).ints[0], 1);
}

// Ops 25, 24 and 26: the activity goes to an array, is released (ids in name
// order, -1 for a part gone meanwhile) and comes back under new numbers with
// its child and its map; a second load of the name makes nothing.
TEST_F(ActivityDispatchTest, ArraysBringTheActivityBackUnderNewNumbers) {
    MakeEngine(false);
    CGUIControllerStack& stack = GetEngine()->GetStack();
    // The user values are ten times the numbers, so a number returned in place of an id would
    // show.
    Part(5, 50);
    Part(6, 60);
    Part(7, 70);
    ASSERT_TRUE(stack.Get(6)->SetParent(5));
    Sub(8, {}, {"menu"});
    // By name the order is child, gone, parent, while by number it is parent, child, gone; the ids
    // released below therefore prove name order.
    Sub(9, {5}, {"menu", "parent"});
    Sub(9, {6}, {"menu", "child"});
    Sub(9, {7}, {"menu", "gone"});
    // Counting makes an empty map, which has to survive the saving and loading.
    Sub(29, {1}, {"menu", "read"});
    CIntArray image;
    EXPECT_EQ(Op(25, "menu", &image), 1);
    ASSERT_GE(image.m_values.size(), 2u);
    // A failed save must leave the image usable, since operation 26 loads from it below.
    EXPECT_EQ(Op(25, "other", &image), 0);

    // Removed behind the activity's back: the name "gone" still refers to 7, and the release has
    // to report -1 for it.
    stack.RemoveComponent(7);
    CIntArray ids;
    EXPECT_EQ(Op(24, "menu", &ids), 1);
    EXPECT_EQ(ids.m_values, (std::vector<int>{60, -1, 50}));  // child, gone, parent
    EXPECT_FALSE(stack.Exists(5));
    EXPECT_FALSE(stack.Exists(6));
    CIntArray untouched;
    untouched.m_values = {9, 9};
    // The first release took the activity away too, so the second answers 0 and does not touch the
    // array.
    EXPECT_EQ(Op(24, "menu", &untouched), 0);
    EXPECT_EQ(untouched.m_values, (std::vector<int>{9, 9}));

    EXPECT_EQ(Op(26, "menu", &image), 1);
    const std::int32_t parent = Sub(16, {}, {"menu", "parent"}).ints[0];
    const std::int32_t child = Sub(16, {}, {"menu", "child"}).ints[0];
    // 5 and 6 are free again by now, so this shows that loading hands out new numbers and does not
    // reuse the saved ones.
    EXPECT_NE(parent, 5);
    EXPECT_NE(child, 6);
    ASSERT_TRUE(stack.Exists(parent));
    ASSERT_TRUE(stack.Exists(child));
    EXPECT_EQ(stack.Get(parent)->GetModel().m_userValue, 50);
    EXPECT_EQ(stack.Get(child)->GetModel().m_userValue, 60);
    ASSERT_NE(stack.Get(child)->GetParent(), nullptr);
    // The saved link named part 5; it must now lead to the parent's new number.
    EXPECT_EQ(stack.Get(child)->GetParent(), stack.Get(parent));
    EXPECT_EQ(FindActivityData("menu")->m_funcMaps.count("read"), 1u);

    // Loading a name that exists fails and makes no part.
    std::vector<std::int32_t> before;
    // The numbers are compared before and after, so parts left over from a refused load would be
    // found.
    stack.CollectAllNumbers(before);
    EXPECT_EQ(Op(26, "menu", &image), 0);
    std::vector<std::int32_t> after;
    stack.CollectAllNumbers(after);
    EXPECT_EQ(after, before);
    CIntArray shortArray;
    // One element is too short for an image; the load answers 0 and must not leave an empty
    // activity "fresh" behind.
    shortArray.m_values = {4};
    EXPECT_EQ(Op(26, "fresh", &shortArray), 0);
    EXPECT_EQ(Sub(7, {}, {"fresh"}).ints[0], 0);
}

// Development mode writes "Data\Activity\<name>.pact" and reads it back;
// outside it the archive is read and nothing is written; a missing file
// gives 0 and the debug line.
TEST_F(ActivityDispatchTest, ActivityFilesInAndOutOfDevelopment) {
    // The folder stays for the second half as well, so that Other.pact missing there cannot be
    // blamed on a missing folder.
    std::filesystem::create_directories(m_folder.Host("Data/Activity"));
    MakeEngine(true);
    Part(5, 50);
    Sub(8, {}, {"menu"});
    Sub(9, {5}, {"menu", "hero"});
    // The number 11 is a trace that shows whether the contents came through each load.
    Sub(35, {11}, {"menu"});
    EXPECT_EQ(Sub(19, {}, {"menu", "Title"}).ints[0], 1);
    const std::string written = m_folder.Read("Data/Activity/Title.pact");
    ASSERT_GT(written.size(), 4u);
    // The bytes are kept to build the archive entry further down.
    const std::vector<std::uint8_t> file(written.begin(), written.end());
    EXPECT_EQ(Sub(20, {}, {"Title"}).ints[0], 1);
    // Loaded under another name, because "menu" still exists and a load into a used name is
    // refused, as the second load of "copy" shows.
    EXPECT_EQ(Sub(18, {}, {"copy", "Title"}).ints[0], 1);
    EXPECT_EQ(Sub(37, {11}, {"copy"}).ints[1], 1);
    // "menu" still holds part 5, so the copy needs a part of its own.
    EXPECT_NE(Sub(16, {}, {"copy", "hero"}).ints[0], 5);
    EXPECT_EQ(Sub(18, {}, {"copy", "Title"}).ints[0], 0);
    EXPECT_EQ(Sub(18, {}, {"more", "Nothing"}).ints[0], 0);
    ASSERT_FALSE(m_debug.empty());
    EXPECT_EQ(m_debug.back(), common::SJ("アクティビティファイルが存在しません【Nothing】"));

    // Outside development: the archive entry of the name; writes give 0.
    ::testsupport::CQPKWriter writer;
    // The entry carries the bare name, without the folder and extension that the file on disk has.
    writer.Add("Title", file);
    ASSERT_TRUE(writer.Save(m_folder.Host("codePact.qpk")));
    // The factory from SetUp was created before the archive was on disk, so it is made anew.
    qpkfactory::Destroy();
    qpkfactory::Create();
    // The new engine has no activities, which frees the name "menu" for the load below.
    MakeEngine(false);
    EXPECT_EQ(Sub(18, {}, {"menu", "Title"}).ints[0], 1);
    EXPECT_EQ(Sub(37, {11}, {"menu"}).ints[1], 1);
    EXPECT_EQ(Sub(19, {}, {"menu", "Other"}).ints[0], 0);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Host("Data/Activity/Other.pact")));
}

}  // namespace
