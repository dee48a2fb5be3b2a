/*
 * Drives the Anteater library the way a script does: a numbered call goes through HLLDispatch with
 * its arguments packed into cells, and what it returns or writes back is compared with expected
 * values. Operations 0 to 13 work on a text log of entries, lines and values, 14 to 19 on a list
 * of scenes copied from and to script structs. Both can be saved as a flat int array and loaded
 * again, and many checks compare that array to see the whole state at once. The engine is shared
 * state behind free functions, so the fixtures call Create before a test and Destroy after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "script_vm/tests/vm_test_support.h"
#include "system_libraries/anteater/anteater_adv_engine.h"
#include "testing/script_int_array.h"

namespace {

using kolm3vm::HLLCell;
using testsupport::CScriptIntArray;

// The detour through uint32_t keeps a negative number from spreading its sign into the upper half
// of a wider cell: -1 becomes 0xFFFFFFFF.
HLLCell ArgCell(int value) {
    return static_cast<HLLCell>(static_cast<std::uint32_t>(value));
}
// Taken for typed pointers. A literal 0 goes to the int overload above, which is how the tests
// pass a null pointer.
template <typename T>
HLLCell ArgCell(T* pointer) {
    return reinterpret_cast<HLLCell>(pointer);
}

// One call of the library; the result cell as an int.
int CallAnteater(int function, std::vector<HLLCell> arguments = {}) {
    // Arguments left out become 0, so four cells can be read whatever the caller gave; a fifth
    // would be cut off.
    arguments.resize(4);
    // A marker instead of 0, so that a call expected to answer 0 fails its check if no result was
    // written.
    HLLCell result = 0xDEAD;
    EXPECT_TRUE(anteater::HLLDispatch(function, arguments.data(), &result)) << function;
    // The low 32 bits restore the sign: 0xFFFFFFF8 comes back as -8.
    return static_cast<int>(static_cast<std::uint32_t>(result));
}

// Operation 1 takes a text and its key. The wrapper dies when this function returns, so the log
// has to hold its own copy of the text.
void AddText(const std::string& text, int key) {
    common::CStringWrapper string(text);
    CallAnteater(1, {ArgCell(&string), ArgCell(key)});
}

// The entries as the script reads them: counts, then lines by index.
std::vector<std::vector<std::string>> Entries() {
    // Operation 7 leaves out the open entry while it is still empty: a fresh engine gives no
    // entries here, although its saved image counts one.
    std::vector<std::vector<std::string>> entries(CallAnteater(7));
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        const int lines = CallAnteater(8, {ArgCell(static_cast<int>(entry))});
        for (int line = 0; line < lines; ++line) {
            // Preset so that a read which writes nothing shows up as "unset" and cannot pass for
            // an empty line.
            common::CStringWrapper text("unset");
            CallAnteater(9, {ArgCell(static_cast<int>(entry)), ArgCell(line), ArgCell(&text)});
            entries[entry].push_back(text.Str());
        }
    }
    return entries;
}

// Operation 12 fills the array with the whole log: five header ints and the entry count, then for
// each entry its line count, the lines as one int per byte with a closing 0, its value count and
// the values. The recording flag and the last key end the image.
std::vector<int> SaveLog() {
    CScriptIntArray array;
    EXPECT_EQ(CallAnteater(12, {ArgCell(&array)}), 1);
    return array.m_values;
}

// A test that needs another fresh engine midway calls Create again, without a Destroy in between.
class AnteaterLog : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(anteater::Create()); }
    void TearDown() override { anteater::Destroy(); }
};

// One row of the table below: steps runs against a fresh engine, and entries is the whole log it
// must leave, with one inner list of lines per entry.
struct LogCase {
    const char* name;
    std::function<void()> steps;
    std::vector<std::vector<std::string>> entries;
};

TEST_F(AnteaterLog, BackLogCasesAsTheScriptReadsThem) {
    // A text joins the open line while its key equals the last one. A different key first ends the
    // open entry, unless that entry is still empty.
    const std::vector<LogCase> cases = {
        {"fresh engine", [] {}, {}},
        {"one text", [] { AddText("a", 5); }, {{"a"}}},
        {"same key continues the line",
         [] {
             AddText("a", 5);
             AddText("b", 5);
         },
         {{"ab"}}},
        {"another key starts an entry",
         [] {
             AddText("a", 5);
             AddText("b", 5);
             AddText("c", 6);
         },
         {{"ab"}, {"c"}}},
        {"new lines; a trailing empty line is not counted",
         [] {
             AddText("a", 5);
             CallAnteater(2);
             AddText("b", 5);
             CallAnteater(2);
         },
         {{"a", "b"}}},
        {"ending an entry without text adds none",
         [] {
             // The first call finds an empty entry and adds nothing. The new line then makes two
             // empty lines, so the third call does end an entry; its trailing empty line is not
             // counted, which leaves one.
             CallAnteater(3);
             CallAnteater(2);
             CallAnteater(3);
         },
         {{""}}},
        {"recording off ignores texts, lines and keys",
         [] {
             CallAnteater(5, {ArgCell(0)});
             AddText("x", 3);
             CallAnteater(2);
             CallAnteater(4, {ArgCell(9)});
             CallAnteater(5, {ArgCell(2)});  // any non-zero turns it on
             AddText("y", 4);
         },
         {{"y"}}},
        {"a reset keeps the last key; the empty entry is not ended",
         [] {
             AddText("a", 5);
             CallAnteater(0);
             AddText("b", 6);
         },
         {{"b"}}},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a new engine for each row, the texts and the last key of the row before would
        // leak into this one.
        ASSERT_TRUE(anteater::Create());
        c.steps();
        EXPECT_EQ(Entries(), c.entries);
    }
}

TEST_F(AnteaterLog, FreshImageValuesAndIndexesOutsideTheLists) {
    // After the five header ints: one entry with one line, that line's closing 0, no values,
    // recording on, and -99 as the key before any text was added.
    EXPECT_EQ(SaveLog(), (std::vector<int>{65, 68, 76, 0, 0, 1, 1, 0, 0, 1, -99}));
    EXPECT_EQ(CallAnteater(6), 1);

    AddText("a", 5);
    // Operation 4 adds a number to the open entry, 10 counts an entry's numbers and 11 reads one
    // by its index.
    CallAnteater(4, {ArgCell(7)});
    CallAnteater(4, {ArgCell(-8)});
    EXPECT_EQ(CallAnteater(10, {ArgCell(0)}), 2);
    EXPECT_EQ(CallAnteater(11, {ArgCell(0), ArgCell(1)}), -8);
    // Outside: 0 and an empty text, nothing read beyond the lists.
    for (int entry : {-1, 1, 2, 1 << 30}) {
        EXPECT_EQ(CallAnteater(8, {ArgCell(entry)}), 0) << entry;
        EXPECT_EQ(CallAnteater(10, {ArgCell(entry)}), 0) << entry;
        EXPECT_EQ(CallAnteater(11, {ArgCell(entry), ArgCell(0)}), 0) << entry;
    }
    for (int index : {-1, 2, 100}) {
        // Index 1 is not in this list because the entry does have a second value there, though no
        // second line.
        EXPECT_EQ(CallAnteater(11, {ArgCell(0), ArgCell(index)}), 0) << index;
        common::CStringWrapper text("unset");
        CallAnteater(9, {ArgCell(0), ArgCell(index), ArgCell(&text)});
        EXPECT_EQ(text.Str(), "") << index;
    }
    // Operations past the table fail.
    HLLCell result = 0;
    // Known operations run from 0 to 19, so 20 and -1 are the nearest outside. They are dispatched
    // directly because CallAnteater expects success.
    HLLCell arguments[4] = {};
    EXPECT_FALSE(anteater::HLLDispatch(20, arguments, &result));
    EXPECT_FALSE(anteater::HLLDispatch(-1, arguments, &result));
}

// Each new key ends the entry before it. Texts equal their keys, so the first and last entries
// tell which end was cut: "0" is gone and "1" is now the oldest.
TEST_F(AnteaterLog, KeepsAtMostOneThousandEntries) {
    for (int key = 0; key <= 1000; ++key)
        AddText(std::to_string(key), key);
    // 1001 entries were begun; ending the 1001st dropped the oldest.
    ASSERT_EQ(CallAnteater(7), 1000);
    const auto entries = Entries();
    EXPECT_EQ(entries.front(), std::vector<std::string>{"1"});
    EXPECT_EQ(entries.back(), std::vector<std::string>{"1000"});
}

// Text bytes are saved as signed numbers: 0x82 is 130 and becomes 130 - 256 = -126, and 0xA0
// becomes -96. The value 42 belongs to the first entry because it is added before key 6 opens the
// next.
TEST_F(AnteaterLog, ImagesRoundTripWithSignedBytesAndALeadingEmptyEntry) {
    AddText("\x82\xA0", 5);
    CallAnteater(2);
    AddText("b", 5);
    CallAnteater(4, {ArgCell(42)});
    AddText("c", 6);
    CallAnteater(5, {ArgCell(0)});
    const std::vector<int> image = SaveLog();
    EXPECT_EQ(image, (std::vector<int>{65, 68,   76,  0, 0,  2,         // header, 2 entries
                                       2,  -126, -96, 0, 98, 0, 1, 42,  // "\x82\xA0", "b"; value 42
                                       1,  99,   0,   0,                // "c"; no values
                                       0,  6}));                        // recording off, key 6

    ASSERT_TRUE(anteater::Create());
    // A load replaces the log and puts the stored entries behind an empty first one. Indexes
    // therefore shift by one: the 42 saved in entry 0 is read from entry 1 below.
    CScriptIntArray array(image);
    EXPECT_EQ(CallAnteater(13, {ArgCell(&array)}), 1);
    EXPECT_EQ(Entries(), (std::vector<std::vector<std::string>>{{}, {"\x82\xA0", "b"}, {"c"}}));
    EXPECT_EQ(CallAnteater(11, {ArgCell(1), ArgCell(0)}), 42);
    EXPECT_EQ(CallAnteater(6), 0);
    // Saved again: the empty first entry and the rest as they were.
    std::vector<int> again = image;
    // Index 5 is the entry count. The ints put in at index 6 are the extra entry: one line, its
    // closing 0, no values.
    again[5] = 3;
    again.insert(again.begin() + 6, {1, 0, 0});
    EXPECT_EQ(SaveLog(), again);

    // A text ends at its first 0 byte (here 256's low byte), as a C string
    // does; it is not carried on into a later save.
    CScriptIntArray nulByte({65, 68, 76, 0, 0, 1, 1, 97, 256, 98, 0, 0, 1, -99});
    EXPECT_EQ(CallAnteater(13, {ArgCell(&nulByte)}), 1);
    EXPECT_EQ(Entries(), (std::vector<std::vector<std::string>>{{}, {"a"}}));

    // A stored entry without lines gets its one empty line.
    CScriptIntArray noLines({65, 68, 76, 0, 0, 1, 0, 0, 1, -99});
    EXPECT_EQ(CallAnteater(13, {ArgCell(&noLines)}), 1);
    EXPECT_EQ(SaveLog(), (std::vector<int>{65, 68, 76, 0, 0, 2, 1, 0, 0, 1, 0, 0, 1, -99}));
}

// A failed load answers 0 and leaves the log as it was. Comparing SaveLog after each image covers
// the values, the recording flag and the last key as well as the texts.
TEST_F(AnteaterLog, DamagedImagesFailAndChangeNothing) {
    AddText("keep", 1);
    CallAnteater(4, {ArgCell(3)});
    const std::vector<int> kept = SaveLog();
    // One entry with the lines "a" and "b", the values 5 and 6, recording on and key 4. The
    // changes below depend on these positions, so editing this image means adjusting their
    // indexes.
    const std::vector<int> valid = {65, 68, 76, 0, 0, 1, 2, 97, 0, 98, 0, 2, 5, 6, 1, 4};

    std::vector<std::vector<int>> damaged;
    // Each shorter length is tried, from no ints at all to one too few, so the cut falls once
    // inside every part of the image.
    for (std::size_t length = 0; length < valid.size(); ++length)
        damaged.emplace_back(valid.begin(), valid.begin() + length);
    std::vector<int> longer = valid;
    // A complete image with one int left over is refused too: the load has to end exactly at the
    // last int.
    longer.push_back(0);
    damaged.push_back(longer);
    for (std::size_t at : {std::size_t{5}, std::size_t{6}, std::size_t{11}}) {  // entry, line, value counts
        std::vector<int> negative = valid;
        negative[at] = -1;
        damaged.push_back(negative);
    }
    std::vector<int> wrongHeader = valid;
    wrongHeader[4] = 1;
    damaged.push_back(wrongHeader);
    std::vector<int> hugeCount = valid;
    // The largest int as a value count, which must fail like any other count that the remaining
    // ints cannot cover.
    hugeCount[11] = 0x7FFFFFFF;
    damaged.push_back(hugeCount);

    for (const std::vector<int>& image : damaged) {
        CScriptIntArray array(image);
        EXPECT_EQ(CallAnteater(13, {ArgCell(&array)}), 0) << ::testing::PrintToString(image);
        EXPECT_EQ(SaveLog(), kept);
    }
    // The undamaged image loads, so the failures above come from the damage and not from the base
    // image.
    CScriptIntArray array(valid);
    EXPECT_EQ(CallAnteater(13, {ArgCell(&array)}), 1);
    EXPECT_EQ(Entries(), (std::vector<std::vector<std::string>>{{}, {"a", "b"}}));
    // A null array and a failed reallocation give false.
    EXPECT_EQ(CallAnteater(13, {ArgCell(0)}), 0);
    CScriptIntArray failing;
    failing.m_failAlloc = true;
    EXPECT_EQ(CallAnteater(12, {ArgCell(&failing)}), 0);
}

TEST(AnteaterSceneImage, ATextEndsAtItsFirstZeroByteAndSavesAgainAsRead) {
    // One scene: member 0, the text "a" + 0x100 + "b", no messages, members
    // 3-7, empty lists 8 and 9.
    const std::vector<std::int32_t> image = {65, 68, 83, 0, 3, 1, 9, 97, 256, 98, 0, 0, 1, 2, 3, 4, 5, 0, 0};
    anteater::CADVSceneKeeper keeper;
    ASSERT_TRUE(keeper.LoadImage(image));
    EXPECT_EQ(keeper.Scene(0).m_text, "a");
    // The cut text makes this save differ from the input image, so the round trip is judged
    // between this save and the next one.
    const std::vector<std::int32_t> saved = keeper.MakeImage();
    anteater::CADVSceneKeeper again;
    ASSERT_TRUE(again.LoadImage(saved));
    EXPECT_EQ(again.MakeImage(), saved);
}

// ---- The scene keeper over the machine's own structs.

const char* const kScenes = R"(
.struct Element
.member int a0
.member int a1
.member int a2
.member string text
.member int b4
.member int b5
.member int b6
.member int b7
.member int b8
.member int b9
.member int b10
.member int b11
.member int b12
.member int b13
.member int b14
.member int b15
.member int b16
.member int b17
.member int b18
.member int b19
.endstruct
.struct Message
.member array@struct:Element elements
.endstruct
.struct Scene
.member int number
.member string text
.member array@struct:Message messages
.member int v3
.member int v4
.member int v5
.member int v6
.member int v7
.member array@int list8
.member array@int list9
.endstruct
.struct FloatMember
.member int number
.member string text
.member array@struct:Message messages
.member float v3
.member int v4
.member int v5
.member int v6
.member int v7
.member array@int list8
.member array@int list9
.endstruct
.struct RankTwo
.member int number
.member string text
.member array@struct:Message messages
.member int v3
.member int v4
.member int v5
.member int v6
.member int v7
.member array@int/2 list8
.member array@int list9
.endstruct
.struct BadElement
.member int a0
.endstruct
.struct BadMessage
.member array@struct:BadElement elements
.endstruct
.struct BadScene
.member int number
.member string text
.member array@struct:BadMessage messages
.member int v3
.member int v4
.member int v5
.member int v6
.member int v7
.member array@int list8
.member array@int list9
.endstruct
.global struct:Scene scene
.global struct:Scene copy
.global struct:FloatMember floatMember
.global struct:RankTwo rankTwo
.global struct:BadScene badScene
.function void main
    RETURN
.main main
)";

// The values are passed to GetValue as global indexes, so they must follow the order of the
// .global lines above. The last three depart from Scene in one place each: a float at member 3,
// rank 2 at member 8, and an element struct with a single member.
enum SceneGlobal { kScene, kCopy, kFloatMember, kRankTwo, kBadScene };

// A scene struct whose string member cannot be had; the rest is the real one.
class CMissingString : public IVMStruct {
public:
    // The real struct is borrowed, not owned, and must outlive this wrapper.
    explicit CMissingString(IVMStruct* real) : m_real(real) {}
    const char* GetTypeName() override { return m_real->GetTypeName(); }
    int GetNumof() override { return m_real->GetNumof(); }
    int GetType(int i) override { return m_real->GetType(i); }
    int* GetIntAddress(int i) override { return m_real->GetIntAddress(i); }
    float* GetFloatAddress(int i) override { return m_real->GetFloatAddress(i); }
    IString* GetString(int) override { return nullptr; }
    IVMStruct* GetStruct(int i) override { return m_real->GetStruct(i); }
    IVMArray* GetArray(int i) override { return m_real->GetArray(i); }
    bool SetInt(int i, int v) override { return m_real->SetInt(i, v); }
    bool SetFloat(int i, float v) override { return m_real->SetFloat(i, v); }
    bool SetString(int i, const char* t) override { return m_real->SetString(i, t); }

private:
    IVMStruct* m_real;
};

// Adds a running machine to the engine, so the structs handed to the library are the ones a script
// would pass.
class AnteaterScenes : public vmtest::VmFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(anteater::Create());
        ASSERT_TRUE(StartSource(kScenes));
        m_globals = static_cast<IVMGlobal*>(m_vm->QueryInterface(kolm3vm::kIID_IVMGlobal));
        ASSERT_NE(m_globals, nullptr);
    }
    void TearDown() override {
        // The engine goes first, while the machine and its structs still exist.
        anteater::Destroy();
        VmFixture::TearDown();
    }
    IVMStruct* Struct(SceneGlobal global) { return static_cast<IVMStruct*>(m_globals->GetValue(global)); }

    // Two messages of two elements; every member a value of its own.
    void FillScene(IVMStruct* scene) {
        // Members are addressed by position, in the order of the struct declaration. A failing
        // ASSERT in here leaves only this helper, not the test that called it.
        scene->SetInt(0, 11);
        scene->SetString(1, "scene \x82\xA0");
        const int two = 2;
        IVMArray* messages = scene->GetArray(2);
        ASSERT_TRUE(messages->Alloc(&two, 1));
        for (int m = 0; m < 2; ++m) {
            IVMArray* elements = messages->GetStruct(m)->GetArray(0);
            ASSERT_TRUE(elements->Alloc(&two, 1));
            for (int e = 0; e < 2; ++e) {
                IVMStruct* element = elements->GetStruct(e);
                // No number repeats: member 4 is 104 in element 1 of message 0 but 1004 in element
                // 0 of message 1. A mixed-up message, element or member therefore shows in the
                // comparison.
                for (int member = 0; member < 20; ++member) {
                    if (member == 3)
                        element->SetString(3, ("m" + std::to_string(m) + "e" + std::to_string(e)).c_str());
                    else
                        element->SetInt(member, 1000 * m + 100 * e + member);
                }
            }
        }
        for (int member = 3; member <= 7; ++member)
            scene->SetInt(member, -member);
        const int three = 3;
        ASSERT_TRUE(scene->GetArray(8)->Alloc(&three, 1));
        for (int i = 0; i < 3; ++i)
            scene->GetArray(8)->SetInt(i, 80 + i);
        // Member 9 stays empty.
    }

    // Operation 18 writes five header ints and the scene count, then each scene's members in
    // order, with texts as bytes closed by 0 and arrays led by their length.
    std::vector<int> SaveScenes() {
        CScriptIntArray array;
        EXPECT_EQ(CallAnteater(18, {ArgCell(&array)}), 1);
        return array.m_values;
    }

    IVMGlobal* m_globals = nullptr;
};

TEST_F(AnteaterScenes, ASceneRoundTripsThroughTheScriptsStructs) {
    IVMStruct* scene = Struct(kScene);
    FillScene(scene);
    // Operation 14 copies a struct into the list, 15 counts the scenes, and 16 copies the scene at
    // an index back into a struct.
    EXPECT_EQ(CallAnteater(14, {ArgCell(scene)}), 1);
    EXPECT_EQ(CallAnteater(15), 1);

    // The copy starts with arrays of other lengths, to be reallocated.
    IVMStruct* copy = Struct(kCopy);
    const int five = 5;
    ASSERT_TRUE(copy->GetArray(9)->Alloc(&five, 1));
    EXPECT_EQ(CallAnteater(16, {ArgCell(0), ArgCell(copy)}), 1);
    EXPECT_EQ(*copy->GetIntAddress(0), 11);
    EXPECT_STREQ(copy->GetString(1)->Get(), "scene \x82\xA0");
    IVMArray* messages = copy->GetArray(2);
    ASSERT_EQ(messages->GetNumof(), 2);
    for (int m = 0; m < 2; ++m) {
        IVMArray* elements = messages->GetStruct(m)->GetArray(0);
        ASSERT_EQ(elements->GetNumof(), 2);
        for (int e = 0; e < 2; ++e) {
            IVMStruct* element = elements->GetStruct(e);
            EXPECT_STREQ(element->GetString(3)->Get(),
                         ("m" + std::to_string(m) + "e" + std::to_string(e)).c_str());
            // Samples the first member, both neighbours of the string at 3, and the last member.
            for (int member : {0, 2, 4, 19})
                EXPECT_EQ(*element->GetIntAddress(member), 1000 * m + 100 * e + member);
        }
    }
    EXPECT_EQ(*copy->GetIntAddress(7), -7);
    ASSERT_EQ(copy->GetArray(8)->GetNumof(), 3);
    EXPECT_EQ(*copy->GetArray(8)->GetIntAddress(2), 82);
    EXPECT_EQ(copy->GetArray(9)->GetNumof(), 0);

    // Outside the scenes: false, nothing written.
    copy->SetInt(0, 5);
    // With one scene stored, -1 and 1 are the nearest indexes outside. The 5 set just before would
    // turn back into 11 if a refused call still wrote.
    EXPECT_EQ(CallAnteater(16, {ArgCell(-1), ArgCell(copy)}), 0);
    EXPECT_EQ(CallAnteater(16, {ArgCell(1), ArgCell(copy)}), 0);
    EXPECT_EQ(*copy->GetIntAddress(0), 5);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());

    // The image reads back into an equal keeper.
    const std::vector<int> image = SaveScenes();
    EXPECT_EQ(std::vector<int>(image.begin(), image.begin() + 7),
              (std::vector<int>{65, 68, 83, 0, 3, 1, 11}));
    // Emptied first, so that the equal image can only come from the load. Unlike the log, the
    // scene list gets no empty item in front.
    CallAnteater(17);
    EXPECT_EQ(CallAnteater(15), 0);
    CScriptIntArray array(image);
    EXPECT_EQ(CallAnteater(19, {ArgCell(&array)}), 1);
    EXPECT_EQ(SaveScenes(), image);
}

TEST_F(AnteaterScenes, WrongShapesAddNothing) {
    FillScene(Struct(kScene));
    ASSERT_EQ(CallAnteater(14, {ArgCell(Struct(kScene))}), 1);
    const std::vector<int> kept = SaveScenes();

    // A bad element inside an otherwise right scene.
    const int one = 1;
    IVMStruct* bad = Struct(kBadScene);
    // One message with one element puts the wrong struct into the data itself, at the innermost
    // level.
    ASSERT_TRUE(bad->GetArray(2)->Alloc(&one, 1));
    ASSERT_TRUE(bad->GetArray(2)->GetStruct(0)->GetArray(0)->Alloc(&one, 1));
    // Wraps the scene accepted above, so the absent string is the only reason left to refuse it.
    CMissingString missing(Struct(kScene));
    // An unallocated array does not tell its rank; an allocated one does.
    const int twoByTwo[2] = {2, 2};
    ASSERT_TRUE(Struct(kRankTwo)->GetArray(8)->Alloc(twoByTwo, 2));

    const std::vector<std::pair<const char*, IVMStruct*>> shapes = {
        {"float member", Struct(kFloatMember)},
        {"int array of rank 2", Struct(kRankTwo)},
        {"wrong element struct", bad},
        {"missing string", &missing},
        {"no struct", nullptr},
    };
    for (const auto& [name, shape] : shapes) {
        EXPECT_EQ(CallAnteater(14, {ArgCell(shape)}), 0) << name;
        EXPECT_EQ(SaveScenes(), kept) << name;
    }
    // Copying out checks the target's shape as well; index 0 is valid here, so only the struct can
    // be at fault.
    for (IVMStruct* shape : {Struct(kFloatMember), Struct(kRankTwo), static_cast<IVMStruct*>(nullptr)})
        EXPECT_EQ(CallAnteater(16, {ArgCell(0), ArgCell(shape)}), 0);
}

// Numbers 0 to 599 go in and the oldest 600 - 499 = 101 are dropped, so index 0 holds 101 and
// index 498 holds 599. The same struct is reused each round, which works only because a scene is
// stored as a copy.
TEST_F(AnteaterScenes, SixHundredScenesLeaveTheNewest499) {
    IVMStruct* scene = Struct(kScene);
    for (int i = 0; i < 600; ++i) {
        scene->SetInt(0, i);
        ASSERT_EQ(CallAnteater(14, {ArgCell(scene)}), 1);
    }
    EXPECT_EQ(CallAnteater(15), 499);
    IVMStruct* copy = Struct(kCopy);
    ASSERT_EQ(CallAnteater(16, {ArgCell(0), ArgCell(copy)}), 1);
    EXPECT_EQ(*copy->GetIntAddress(0), 101);
    ASSERT_EQ(CallAnteater(16, {ArgCell(498), ArgCell(copy)}), 1);
    EXPECT_EQ(*copy->GetIntAddress(0), 599);
}

TEST_F(AnteaterScenes, DamagedImagesFailAndKeepTheScenes) {
    FillScene(Struct(kScene));
    ASSERT_EQ(CallAnteater(14, {ArgCell(Struct(kScene))}), 1);
    const std::vector<int> valid = SaveScenes();
    // The list now gets a scene numbered 77 instead of 11, so an image that was applied after all
    // could not pass for the kept state.
    CallAnteater(17);
    Struct(kScene)->SetInt(0, 77);
    ASSERT_EQ(CallAnteater(14, {ArgCell(Struct(kScene))}), 1);
    const std::vector<int> kept = SaveScenes();

    std::vector<std::vector<int>> damaged;
    for (std::size_t length = 0; length < valid.size(); length += 3)
        damaged.emplace_back(valid.begin(), valid.begin() + length);
    // Steps of three can miss the image that is one int short, so it is added by itself.
    damaged.emplace_back(valid.begin(), valid.end() - 1);
    std::vector<int> longer = valid;
    longer.push_back(0);
    damaged.push_back(longer);
    for (int count : {-1, 0x7FFFFFFF}) {
        std::vector<int> wrongCount = valid;
        wrongCount[5] = count;
        damaged.push_back(wrongCount);
        // The message count after member 0 and the text.
        std::vector<int> wrongMessages = valid;
        // Six ints of header and scene count, one for member 0, and nine for the text (eight bytes
        // and the closing 0) put the message count at index 16.
        wrongMessages[6 + 1 + 9] = count;
        damaged.push_back(wrongMessages);
    }
    std::vector<int> version2 = valid;
    // Saved images have 3 at this index.
    version2[4] = 2;
    damaged.push_back(version2);

    for (const std::vector<int>& image : damaged) {
        CScriptIntArray array(image);
        EXPECT_EQ(CallAnteater(19, {ArgCell(&array)}), 0) << image.size();
        EXPECT_EQ(SaveScenes(), kept);
    }
    CScriptIntArray array(valid);
    // The load replaces the list: scene 77 is gone and the image saves again unchanged.
    EXPECT_EQ(CallAnteater(19, {ArgCell(&array)}), 1);
    EXPECT_EQ(SaveScenes(), valid);
}

}  // namespace
