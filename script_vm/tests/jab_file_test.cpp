/*
 * Checks the reader of compiled script files: what it takes from each chunk, what it assumes when
 * a chunk is absent, and which files it refuses. Most tests build an image in memory, let the
 * writer turn it into bytes and load those, so a single field or chunk can be made wrong while the
 * rest stays valid. Refusals come in two tables, one for files answered with a message and one for
 * damage that just fails the load. Further tests cover message scrambling, function signatures,
 * the opcode table and the binding of libraries, which uses global registrations that have to be
 * undone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "script_vm/script/hll_binder.h"
#include "script_vm/script/jab_file.h"
#include "script_vm/script/opcode_table.h"
#include "vm_test_support.h"

namespace {

using testsupport::CVxbWriter;
using testsupport::VxbImage;

bool LoadBytes(kolm3vm::CJabFile& file, const std::vector<std::uint8_t>& bytes) {
    return file.LoadImage("test.vxb", bytes.data(), bytes.size());
}

// A script with one function at entry 0 and a RETURN as its code.
VxbImage MinimalImage() {
    VxbImage image;
    // An opcode takes two bytes, low byte first, so the code is 2 bytes long and offsets 0 and 1
    // are the ones inside it. The cases below with address 2 rely on this.
    image.code = std::vector<std::uint8_t>{kolm3vm::OP_RETURN, 0};
    testsupport::VxbFunction main;
    main.name = "main";
    image.functions->push_back(main);
    image.mainFunction = 0;
    return image;
}

TEST(JabFile, MissingChunksGiveTheirDefaults) {
    platform::dialog::CBoxRecorder recorder;
    VxbImage image;
    // These three are set in a new image, so they have to be removed to get a file without their
    // chunks.
    image.version.reset();
    image.code.reset();
    image.functions.reset();
    kolm3vm::CJabFile file;
    ASSERT_TRUE(LoadBytes(file, CVxbWriter::Build(image)));
    EXPECT_EQ(file.GetVersion(), 0);
    EXPECT_EQ(file.GetKeyCode(), 0);
    EXPECT_EQ(file.GetMainFunction(), -1);
    EXPECT_EQ(file.GetGameVersion(), 100);
    // The defaults are not alike: no main or message function is -1, but the scenario jump
    // function falls back to 0.
    EXPECT_EQ(file.GetScenarioJumpFunction(), 0);
    EXPECT_EQ(file.GetMessageFunction(), -1);
    EXPECT_EQ(file.GetCodeSize(), 0u);
    EXPECT_TRUE(recorder.RecordedTexts().empty());
}

// One script that uses every kind of declaration, then a look at each table. Numbers follow the
// order of declaration, so Point@Point is function 0, add is 1 and main is 2.
TEST(JabFile, ReadsEveryChunk) {
    platform::dialog::CBoxRecorder recorder;
    VxbImage image;
    const std::string source = R"(
.keyc 77
.gver 123
.group Save
.global int score group=Save
.global string name
.global struct:Point origin
.gset score 5
.gset name "abc"
.struct Point ctor=Point@Point
.member int x
.member int y
.endstruct
.function void Point@Point
    RETURN
.function int add scenario crc=99
    .param int a
    .param int b
    .local string s
    RETURN
.function void main
    RETURN
.main main
.msgf add
.ojmp add
.hll Graph int Sin float
.hll Kolm3VM int Count
.string hello "hello"
.file "main.src"
.message "はい、どうぞ"
.message "second"
.switch choose int default=main
.case 3 add
.endswitch
.switch names string
.case "hello" main
.endswitch
.functype int Compare
.param int a
.param int b
.delegate void Notify
.param string text
)";
    const std::vector<std::uint8_t> bytes = vmtest::Assemble(source, &image);
    kolm3vm::CJabFile file;
    ASSERT_TRUE(LoadBytes(file, bytes));
    EXPECT_EQ(file.GetVersion(), 6);
    EXPECT_EQ(file.GetKeyCode(), 77);
    EXPECT_EQ(file.GetGameVersion(), 123);
    ASSERT_EQ(file.GetFunctionCount(), 3);
    const kolm3vm::CFunction* add = file.GetFunction(1);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->m_name, "add");
    EXPECT_EQ(add->m_paramCells, 2);
    // Parameters count as locals too: a, b and s.
    EXPECT_EQ(add->m_localCount, 3);
    EXPECT_EQ(add->m_scenario, 1);
    EXPECT_EQ(add->m_crc, 99);
    // Type numbers seen in this test: 10 for int, 11 for float and 12 for string.
    EXPECT_EQ(add->m_returnType, 10);
    EXPECT_EQ(file.FindFunctionNumber("main"), 2);
    EXPECT_EQ(file.FindFunctionNumber("none"), -1);
    EXPECT_EQ(file.GetMainFunction(), 2);
    EXPECT_EQ(file.GetMessageFunction(), 1);
    EXPECT_EQ(file.GetScenarioJumpFunction(), 1);
    // An address inside a function finds it, not just its entry: add's one RETURN covers the entry
    // and the byte after it.
    EXPECT_EQ(file.FindFunctionByAddress(add->m_entry + 1), add);
    EXPECT_EQ(file.FindFunctionByAddress(-1), nullptr);

    ASSERT_EQ(file.GetGlobals().size(), 3u);
    EXPECT_EQ(file.GetGlobals()[0].m_group, 0);
    // A global without a group has -1, which is also the answer when a group isn't found.
    EXPECT_EQ(file.GetGlobals()[1].m_group, -1);
    EXPECT_EQ(file.GetGlobals()[2].m_structNumber, 0);
    ASSERT_EQ(file.GetGlobalInits().size(), 2u);
    EXPECT_EQ(file.GetGlobalInits()[1].m_text, "abc");
    EXPECT_EQ(file.FindGroup("Save"), 0);
    EXPECT_EQ(file.FindGroup(""), -1);

    ASSERT_EQ(file.GetStructCount(), 1);
    EXPECT_EQ(file.GetStruct(0)->m_constructor, 0);
    EXPECT_EQ(file.GetStruct(0)->m_members.size(), 2u);
    EXPECT_EQ(file.FindStruct("Point"), 0);
    // Owner table: functions, then structs, then the globals.
    EXPECT_EQ(file.GetFirstStructOwnerIndex(), 3);
    EXPECT_EQ(file.GetGlobalOwnerIndex(), 4);
    EXPECT_EQ(file.FindOwnerIndex("Point"), 3);
    EXPECT_EQ(file.GetOwnerEntry(3)->m_kind, kolm3vm::OWNER_STRUCT);
    EXPECT_EQ(file.GetOwnerEntry(4)->m_kind, kolm3vm::OWNER_GLOBALS);
    EXPECT_EQ(file.GetOwnerEntry(5), nullptr);

    ASSERT_EQ(file.GetLibraryCount(), 2);
    EXPECT_EQ(file.GetLibraryFunction(0, 0)->m_argumentTypes, std::vector<std::int32_t>{11});
    EXPECT_EQ(file.GetLibraryFunction(1, 1), nullptr);
    EXPECT_STREQ(file.GetString(0), "hello");
    // An index past the end is answered differently by each table: null for a string, false for a
    // file name and an empty text for a message.
    EXPECT_EQ(file.GetString(file.GetStringCount()), nullptr);
    std::string fileName;
    EXPECT_TRUE(file.GetFileName(0, fileName));
    EXPECT_EQ(fileName, "main.src");
    EXPECT_FALSE(file.GetFileName(1, fileName));
    EXPECT_EQ(platform::text::SjisToUtf8(file.GetMessage(0)), "はい、どうぞ");
    EXPECT_EQ(file.GetMessage(2), "");
    EXPECT_EQ(file.GetMessageCount(), 2);

    const kolm3vm::CSwitchTable* names = file.GetSwitch(1);
    ASSERT_NE(names, nullptr);
    std::int32_t address = -1;
    EXPECT_TRUE(file.FindStringCase(*names, "hello", address));
    // A string case leads to a code address, here main's entry, and not to a function number.
    EXPECT_EQ(address, file.GetFunction(2)->m_entry);
    EXPECT_FALSE(file.FindStringCase(*names, "other", address));              // no case, no default
    EXPECT_FALSE(file.FindStringCase(*file.GetSwitch(0), "hello", address));  // not a string switch
    ASSERT_NE(file.GetFunctionType(0), nullptr);
    EXPECT_EQ(file.GetFunctionType(0)->m_paramCells, 2);
    EXPECT_EQ(file.GetDelegateType(0)->m_variables[0].m_type, 12);
    EXPECT_EQ(file.GetFuncList().GetIndex("add"), 1);
    EXPECT_TRUE(recorder.RecordedTexts().empty());
}

// Chunks are read in file order and the layout of GLOB depends on the version known at that
// moment. Before VERS the version is still 0, so the last field, group 3, is neither written nor
// read.
TEST(JabFile, GlobalGroupFieldFollowsTheVersionReadSoFar) {
    platform::dialog::CBoxRecorder recorder;
    VxbImage image = MinimalImage();
    image.globals = std::vector<testsupport::VxbGlobal>{{"a", 10, -1, 0, 3}};
    kolm3vm::CJabFile file;
    ASSERT_TRUE(LoadBytes(file, CVxbWriter::Build(image)));
    EXPECT_EQ(file.GetGlobals()[0].m_group, 3);

    // GLOB before VERS: written and read without the group field.
    image.chunkOrder.erase(std::find(image.chunkOrder.begin(), image.chunkOrder.end(), "GLOB"));
    image.chunkOrder.insert(image.chunkOrder.begin(), "GLOB");
    // The same object is loaded a second time, so the -1 also shows that the globals of the first
    // load are replaced.
    ASSERT_TRUE(LoadBytes(file, CVxbWriter::Build(image)));
    EXPECT_EQ(file.GetGlobals()[0].m_group, -1);
}

// Four 0xFF bytes are a count of -1. It has to end as an empty table and a successful load, not as
// a huge unsigned size.
TEST(JabFile, NegativeAndZeroCountsGiveEmptyTables) {
    platform::dialog::CBoxRecorder recorder;
    VxbImage image = MinimalImage();
    for (const char* tag : {"STR0", "FNAM", "OBJG", "GLOB", "STRT", "SWI0", "HLL0", "GSET"}) {
        image.extraChunks.push_back({tag, {0xFF, 0xFF, 0xFF, 0xFF}});
    }
    image.extraChunks.push_back({"FNCT", {0, 0, 0, 0, 0, 0, 0, 0}});
    kolm3vm::CJabFile file;
    ASSERT_TRUE(LoadBytes(file, CVxbWriter::Build(image)));
    EXPECT_EQ(file.GetStringCount(), 0);
    EXPECT_TRUE(file.GetGlobals().empty());
    EXPECT_EQ(file.GetStructCount(), 0);
    EXPECT_EQ(file.GetLibraryCount(), 0);
    EXPECT_EQ(file.GetFunctionType(0), nullptr);
}

// 26 is the largest number of arguments a library function may have; the 27th refuses the whole
// file.
TEST(JabFile, LibraryFunctionsTakeAtMost26Arguments) {
    platform::dialog::CBoxRecorder recorder;
    VxbImage image = MinimalImage();
    testsupport::VxbLibrary library{"Graph", {}};
    testsupport::VxbLibraryFunction function{"Many", 10, {}};
    for (int i = 0; i < 26; ++i)
        function.arguments.emplace_back("a", 10);
    library.functions.push_back(function);
    image.libraries = std::vector<testsupport::VxbLibrary>{library};
    kolm3vm::CJabFile file;
    ASSERT_TRUE(LoadBytes(file, CVxbWriter::Build(image)));
    EXPECT_EQ(file.GetLibraryFunction(0, 0)->m_argumentTypes.size(), 26u);

    // The first function was copied with 26 arguments and stays valid, so the message must name
    // TooMany alone.
    function.arguments.emplace_back("a", 10);
    (*image.libraries)[0].functions.push_back(function);
    (*image.libraries)[0].functions.back().name = "TooMany";
    EXPECT_FALSE(LoadBytes(file, CVxbWriter::Build(image)));
    EXPECT_TRUE(vmtest::Shown(recorder, "HLL [Graph] Function [TooMany] Over NumofParameter [27]"));
    EXPECT_FALSE(vmtest::Shown(recorder, "Function [Many]"));
}

// Each malformed file is refused with its message.
struct RefusedCase {
    const char* name;
    // A plain function pointer, so the cases can be lambdas without captures and build their bytes
    // when the test runs.
    std::vector<std::uint8_t> (*make)();
    const char* message;  // UTF-8 part of the text shown
};

std::vector<std::uint8_t> Build(const VxbImage& image, const testsupport::VxbHeader& header = {}) {
    return CVxbWriter::Build(image, header);
}

// The cases go from the outside in: the header first, then the packed body, then single chunks.
// Each starts from a valid image or header and breaks one thing, which ties the message to that
// check.
const RefusedCase kRefused[] = {
    {"FifteenBytes",
     [] {
         auto bytes = Build(MinimalImage());
         // A file too short for its header gets the same text as one with a wrong magic.
         bytes.resize(15);
         return bytes;
     },
     "の解析に失敗しました\n旧バージョンのファイルの可能性があります"},
    {"BadMagic",
     [] {
         testsupport::VxbHeader header;
         header.magic = "VX1";
         return Build(MinimalImage(), header);
     },
     "旧バージョンのファイルの可能性があります"},
    {"SecondIntNotZero",
     [] {
         testsupport::VxbHeader header;
         header.zero = 1;
         return Build(MinimalImage(), header);
     },
     "旧バージョンのファイルの可能性があります"},
    {"PackedSizeBeyondFile",
     [] {
         testsupport::VxbHeader header;
         // More packed bytes are claimed than the file has, so unpacking must stop at its real
         // end.
         header.packedSize = 100000;
         return Build(MinimalImage(), header);
     },
     "の展開に失敗しました"},
    {"BodySizeWrong",
     [] {
         testsupport::VxbHeader header;
         // The stream itself is intact but unpacks to more than the 3 bytes announced.
         header.bodySize = 3;
         return Build(MinimalImage(), header);
     },
     "の展開に失敗しました"},
    {"BodySizeBeyondAnyInflate",
     [] {
         testsupport::VxbHeader header;
         // Almost 4 GiB, far more than a stream this small can unpack to, so the size can't be
         // taken at its word.
         header.bodySize = 0xFFFFFFF0u;
         return Build(MinimalImage(), header);
     },
     "の展開に失敗しました"},
    {"Version5",
     [] {
         VxbImage image = MinimalImage();
         // One below version 6, which the tests above load; the next case is one above it.
         image.version = 5;
         return Build(image);
     },
     "このJABファイルのバージョン【 5 】は対応していません"},
    {"Version7",
     [] {
         VxbImage image = MinimalImage();
         image.version = 7;
         return Build(image);
     },
     "このJABファイルのバージョン【 7 】は対応していません"},
    {"UnknownTag",
     [] {
         VxbImage image = MinimalImage();
         image.extraChunks.push_back({"ABCD", {}});
         return Build(image);
     },
     "の中に解析不能なチャンク【 ABCD 】が現れました"},
    {"CutTag",
     [] {
         VxbImage image = MinimalImage();
         // Two bytes where a tag of four is expected, so the reader runs out in the middle of a
         // tag.
         image.extraChunks.push_back({"AB", {}});
         return Build(image);
     },
     "でチャンク解析に失敗しました"},
    {"GlobalInitOfAnInvalidType",
     [] {
         VxbImage image = MinimalImage();
         image.globals = std::vector<testsupport::VxbGlobal>{{"g", 10, -1, 0, -1}};
         // The global itself is a valid int; it is the type 13 in its initial value that is
         // refused.
         image.globalInits = std::vector<testsupport::VxbGlobalInit>{{0, 13, 0, 0.0f, ""}};
         return Build(image);
     },
     "グローバル変数初期化情報内に無効な型【 13 】が現れました"},
    {"StringSwitchCaseOutsideTheStringTable",
     [] {
         VxbImage image = MinimalImage();
         image.strings = std::vector<std::string>{"a"};
         // In a string switch the case value is an index into the string table. With one string,
         // index 0 is valid and 1 is not.
         image.switches = std::vector<testsupport::VxbSwitch>{{4, -1, {{1, 0}}}};
         return Build(image);
     },
     "switchテーブル生成に失敗しました"},
    {"StringSwitchWithoutStrings",
     [] {
         VxbImage image = MinimalImage();
         // Index 0 is outside as well when the file has no string table.
         image.switches = std::vector<testsupport::VxbSwitch>{{4, -1, {{0, 0}}}};
         return Build(image);
     },
     "switchテーブル生成に失敗しました"},
    {"LibraryNotLoaded",
     [] {
         VxbImage image = MinimalImage();
         // With the library missing, its function F isn't listed.
         image.libraries = std::vector<testsupport::VxbLibrary>{{"NoSuchLibrary", {{"F", 0, {}}}}};
         return Build(image);
     },
     "以下のHLL関数アドレス取得に失敗しました\n\nNoSuchLibrary\n"},
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, WithItsMessage) {
    platform::dialog::CBoxRecorder recorder;
    kolm3vm::CJabFile file;
    EXPECT_FALSE(LoadBytes(file, GetParam().make()));
    EXPECT_TRUE(vmtest::Shown(recorder, GetParam().message)) << GetParam().name;
    // One box per refused file: an inner failure must not add a second, more general message.
    EXPECT_EQ(recorder.RecordedTexts().size(), 1u);
    // Nothing of the refused file is kept.
    EXPECT_EQ(file.GetFunctionCount(), 0);
}

// The case name becomes part of the test name, so it may hold just letters, digits and underscores
// and has to be unique in its table.
INSTANTIATE_TEST_SUITE_P(MalformedFiles, Refused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// Malformed chunks fail the load without a message of their own.
struct SilentCase {
    const char* name;
    // Changes a valid minimal image in place, before it is written to bytes.
    void (*damage)(VxbImage&);
};

const SilentCase kSilent[] = {
    {"MessageSecondIntNotZero",
     [](VxbImage& image) {
         image.messages = std::vector<std::string>{"a"};
         image.messageSecondInt = 1;
     }},
    {"FunctionEntryOutsideTheCode", [](VxbImage& image) { (*image.functions)[0].entry = 2; }},
    {"NegativeFunctionEntry", [](VxbImage& image) { (*image.functions)[0].entry = -4; }},
    {"SwitchAddressOutsideTheCode",
     [](VxbImage& image) {
         // Case 1 leads to address 50, while the code is 2 bytes long.
         image.switches = std::vector<testsupport::VxbSwitch>{{2, -1, {{1, 50}}}};
     }},
    {"SwitchDefaultOutsideTheCode",
     [](VxbImage& image) {
         // A default of -1 means none; 2 is the first address past the code.
         image.switches = std::vector<testsupport::VxbSwitch>{{2, 2, {}}};
     }},
    {"MoreParametersThanLocals", [](VxbImage& image) { (*image.functions)[0].paramCells = 1; }},
    {"NegativeParameterCount", [](VxbImage& image) { (*image.functions)[0].paramCells = -1; }},
    {"MoreThan256Parameters",
     [](VxbImage& image) {
         // The variables are raised along with the count, so the limit of 256 is the one rule
         // broken, not the rule that parameters fit in the locals.
         auto& function = (*image.functions)[0];
         function.variables.assign(257, {"p", 10, -1, 0});
         function.paramCells = 257;
     }},
    {"LocalCountBeyondTheBytes", [](VxbImage& image) { (*image.functions)[0].localCount = 0x7FFFFFFF; }},
    {"DelegateTypeWithMoreParametersThanLocals",
     [](VxbImage& image) {
         testsupport::VxbFunction type;
         type.name = "D";
         // Two parameters but no variables: the rule for functions holds for delegate types too.
         type.paramCells = 2;
         image.delegateTypes = std::vector<testsupport::VxbFunction>{type};
     }},
    {"StructHoldingItself",
     [](VxbImage& image) {
         // A holds a B (struct 1) and B holds an A (struct 0). Neither names itself, so the whole
         // chain has to be followed; making such a struct would never end.
         image.structs = std::vector<testsupport::VxbStruct>{{"A", -1, -1, {{"b", 13, 1, 0}}},
                                                             {"B", -1, -1, {{"a", 13, 0, 0}}}};
     }},
    {"CodeSizeBeyondTheBody",
     [](VxbImage& image) {
         // Low byte first this is 0x7F000000, about 2 GB of code in a body of a few bytes. The
         // size must be compared with what is left before it is used.
         image.extraChunks.push_back({"CODE", {0, 0, 0, 0x7F}});
     }},
    {"MessageCountBeyondTheBody",
     [](VxbImage& image) {
         // The count is 0x0FFFFFFF. The second int is 0 as required, so the load can't fail on
         // that instead.
         image.extraChunks.push_back({"MSG1", {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}});
     }},
    {"FunctionCountBeyondTheBody",
     [](VxbImage& image) {
         image.extraChunks.push_back({"FUNC", {0xFF, 0xFF, 0xFF, 0x7F}});
     }},
    {"ShortChunk",
     [](VxbImage& image) {
         // Two bytes where the function number needs four.
         image.extraChunks.push_back({"MAIN", {1, 0}});
     }},
};

class RefusedSilently : public ::testing::TestWithParam<SilentCase> {};

TEST_P(RefusedSilently, WithoutAMessageOfItsOwn) {
    platform::dialog::CBoxRecorder recorder;
    VxbImage image = MinimalImage();
    // The undamaged image has to load first; otherwise a refusal below would prove nothing about
    // the damage.
    ASSERT_TRUE([&] {
        kolm3vm::CJabFile file;
        return LoadBytes(file, CVxbWriter::Build(image));
    }());
    GetParam().damage(image);
    kolm3vm::CJabFile file;
    EXPECT_FALSE(LoadBytes(file, CVxbWriter::Build(image)));
    // A text here means the case belongs in the table of refusals with a message.
    EXPECT_TRUE(recorder.RecordedTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(MalformedChunks, RefusedSilently, ::testing::ValuesIn(kSilent),
                         [](const auto& info) { return std::string(info.param.name); });

// Loads many damaged variants of one file that uses most kinds of chunk. The damage is done in two
// places: to the body before it is packed, then to the finished file.
TEST(JabFile, TruncatedAndBitFlippedFilesNeverCrash) {
    platform::dialog::CBoxRecorder recorder;
    VxbImage image;
    vmtest::Assemble(R"(
.global int a
.global string s
.gset s "text"
.struct S
.member int x
.member array@int/2 list
.endstruct
.function int f
    .param int a
    .local string b
    PUSH 1
    RETURN
.function void main
    CALLFUNC fn:f
    RETURN
.main main
.hll Kolm3VM int Count int
.message "message"
.switch t int default=main
.case 1 f
.endswitch
.delegate void D
.param int x
)",
                     &image);
    // Mutate the body, so that the damage reaches the chunk reader.
    const std::vector<std::uint8_t> body = CVxbWriter::BuildBody(image);
    // A fixed seed gives the same damage in each run, so a failing round can be repeated.
    std::mt19937 random(12345);
    int loaded = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> damaged = body;
        if (round % 2 == 0) {
            // The remainder is below the size, so at least one byte is cut and the body can become
            // empty.
            damaged.resize(random() % damaged.size());
        } else {
            // One to four flipped bits. Two of them can hit the same bit and cancel out, or land
            // in a name or a number, so some rounds may still load.
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i)
                damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        // Wrap the damaged body in a valid header and stream.
        testsupport::VxbImage raw;
        // Without these the writer would put its own chunks next to the damaged ones.
        raw.version.reset();
        raw.code.reset();
        raw.functions.reset();
        // The empty tag lets the bytes pass into the body as they are, with the tags they already
        // contain.
        raw.extraChunks.push_back({"", damaged});
        kolm3vm::CJabFile file;
        if (LoadBytes(file, CVxbWriter::Build(raw)))
            ++loaded;
        // Refused files leave message texts behind; they are dropped so that they don't pile up
        // over the rounds.
        recorder.ClearRecorded();
    }
    // Damaged bytes of the compressed file itself are refused as well.
    const std::vector<std::uint8_t> whole = CVxbWriter::Build(image);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> damaged = whole;
        if (round % 2 == 0) {
            damaged.resize(random() % damaged.size());
        } else {
            damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        kolm3vm::CJabFile file;
        // The result is not looked at: these rounds just have to return.
        LoadBytes(file, damaged);
        recorder.ClearRecorded();
    }
    // Not every damaged body is caught, but if all 400 loaded, the damage would not be reaching
    // the reader.
    EXPECT_LT(loaded, 400);
}

TEST(JabFile, MessagesAreStoredScrambled) {
    const std::string text = "abc";
    const std::string stored = CVxbWriter::ScrambleMessage(text);
    ASSERT_EQ(stored.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Each byte is shifted by its position plus a constant, modulo 256, so equal characters at
        // different places are stored differently.
        EXPECT_EQ(static_cast<std::uint8_t>(stored[i]),
                  static_cast<std::uint8_t>(text[i] + i + kolm3vm::kMessageScramble));
    }
    kolm3vm::CMessageTextList list;
    list.Resize(1);
    // The text ends at its first unscrambled 0 byte.
    list.At(0) = CVxbWriter::ScrambleMessage(std::string("ab\0cd", 5));
    EXPECT_EQ(list.GetMessage(0), "ab");
    EXPECT_EQ(list.GetMessage(1), "");
    EXPECT_EQ(list.GetMessage(-1), "");
}

TEST(Function, MethodNamesAndSignatures) {
    kolm3vm::CFunction method;
    method.m_name = "Point@Move";
    EXPECT_TRUE(method.IsMethodName());
    kolm3vm::CFunction plain;
    // Looking for the byte '@' alone would take this plain function for a method.
    plain.m_name = "\x82\x40x";  // a double-byte character whose second byte is '@'
    EXPECT_FALSE(plain.IsMethodName());

    kolm3vm::CFunction a;
    a.m_paramCells = 1;
    a.m_variables = {{"x", 14, -1, 1}};
    kolm3vm::CFunction b = a;
    b.m_variables[0].m_name = "y";
    // Parameter names don't count for a match, but the array rank does.
    EXPECT_TRUE(a.SignaturesMatch(b));
    b.m_variables[0].m_rank = 2;
    EXPECT_FALSE(a.SignaturesMatch(b));
}

TEST(OpcodeTable, NumbersNamesAndOperands) {
    int defined = 0;
    for (unsigned op = 0; op < kolm3vm::kOpcodeCount; ++op)
        defined += kolm3vm::GetOpcodeInfo(op).defined;
    EXPECT_EQ(defined, 215);
    for (unsigned op : {43u,  69u,  71u,  74u,  75u,  76u,  80u,  107u, 108u, 110u, 120u, 145u,  146u,
                        151u, 156u, 174u, 187u, 194u, 198u, 203u, 207u, 221u, 222u, 258u, 65535u}) {
        EXPECT_FALSE(kolm3vm::GetOpcodeInfo(op).defined) << op;
    }
    struct Entry {
        const char* name;
        unsigned opcode;
        unsigned operands;
    };
    // Each entry is checked both ways: the name gives the number, and the number gives its count
    // of operands.
    for (const Entry& entry : {Entry{"PUSH", 0, 1}, Entry{"JUMP", 44, 1}, Entry{"CALLHLL", 90, 2},
                               Entry{"SH_IF_LOC_LT_IMM", 184, 3}, Entry{"DeletePage", 119, 0},
                               Entry{"DG_CALL", 244, 2}, Entry{"DG_STR_TO_METHOD", 257, 0}}) {
        EXPECT_EQ(kolm3vm::FindOpcode(entry.name), static_cast<int>(entry.opcode)) << entry.name;
        EXPECT_EQ(kolm3vm::GetOpcodeInfo(entry.opcode).operands, entry.operands) << entry.name;
    }
    // Two bytes of opcode and four for its one operand. An undefined opcode has length 0, so code
    // that steps by this length must check for it or it stays in place.
    EXPECT_EQ(kolm3vm::GetInstructionLength(kolm3vm::OP_JUMP), 6u);
    EXPECT_EQ(kolm3vm::GetInstructionLength(43), 0u);
}

}  // namespace

namespace {

// Registered for its address alone; the test compares the pointer and runs no script.
bool TestDispatch(int, kolm3vm::HLLCell*, kolm3vm::HLLCell*) {
    return true;
}

// Its address serves as both the module handle and the function found in it, since nothing here
// calls through it.
int g_exportTarget = 0;

// Stands in for the module loader: it knows one module, Plugin, with one function, Known. The
// first function finds a module by name, the second a function inside it.
const hllbinder::ModuleLookup kLookup = {
    [](const std::string& name) -> void* { return name == "Plugin" ? &g_exportTarget : nullptr; },
    [](void*, const std::string& function) -> void* {
        return function == "Known" ? &g_exportTarget : nullptr;
    },
};

// Two ways to bind: a library with a registered dispatcher is bound as a whole, one from a module
// function by function. Both registrations are global, so the test takes them back for the tests
// that follow.
TEST(JabFile, LibrariesBindByName) {
    platform::dialog::CBoxRecorder recorder;
    ASSERT_TRUE(hllbinder::RegisterDispatcher("Kolm3VM", &TestDispatch));
    EXPECT_FALSE(hllbinder::RegisterDispatcher("Graph", &TestDispatch));  // a component, not a library
    VxbImage image = MinimalImage();
    image.libraries =
        std::vector<testsupport::VxbLibrary>{{"Graph", {{"Draw", 0, {}}}}, {"Kolm3VM", {{"Count", 10, {}}}}};
    kolm3vm::CJabFile file;
    ASSERT_TRUE(LoadBytes(file, CVxbWriter::Build(image)));
    // Graph can't have a dispatcher, yet the file loads; its entry just stays empty.
    EXPECT_EQ(file.GetLibrary(0)->m_dispatcher, nullptr);
    EXPECT_EQ(file.GetLibrary(1)->m_dispatcher, &TestDispatch);
    hllbinder::RegisterDispatcher("Kolm3VM", nullptr);

    // Libraries of modules: bound function by function through the lookup.
    hllbinder::SetModuleLookup(&kLookup);
    image.libraries = std::vector<testsupport::VxbLibrary>{{"Plugin", {{"Known", 10, {}}}}};
    ASSERT_TRUE(LoadBytes(file, CVxbWriter::Build(image)));
    EXPECT_EQ(file.GetLibraryFunction(0, 0)->m_boundAddress, &g_exportTarget);
    (*image.libraries)[0].functions.push_back({"Unknown", 10, {}});
    // Both kinds of failure in one file: a function missing from a known module and a module
    // missing altogether. They end up in one message.
    image.libraries->push_back({"Absent", {}});
    EXPECT_FALSE(LoadBytes(file, CVxbWriter::Build(image)));
    hllbinder::SetModuleLookup(nullptr);
    EXPECT_TRUE(
        vmtest::Shown(recorder, "以下のHLL関数アドレス取得に失敗しました\n\nPlugin.Unknown()\nAbsent\n"));
}

}  // namespace
