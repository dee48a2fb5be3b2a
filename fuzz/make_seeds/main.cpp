// Writes the seed corpus of every harness, made by the test writers (and, for
// the saves, by the machine running the save script):
//   make-seeds OUTPUT_FOLDER SAMPLE_SOURCE.vxa SAMPLE_SETTINGS.ini
// Each harness gets the folder OUTPUT_FOLDER/NAME with a few small files.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/groundwork/light_param_list.h"
#include "foundation/files/file_image_maker.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/kept_data_fixture.h"
#include "fuzz/save_script.h"
#include "fuzz/vm_fixture.h"
#include "parts/activities/activity_data_list.h"
#include "parts/activities/activity_part_store.h"
#include "parts/gui_engine.h"
#include "parts/storage/script_array_image.h"
#include "parts/tests/gui_fixture.h"
#include "parts/widgets/gui_text_box_view.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_scrollbar_view.h"
#include "parts/widgets/gui_layout_box_view.h"
#include "parts/widgets/gui_multi_text_box_view.h"
#include "platform/file/host_path.h"
#include "platform/text/sjis.h"
#include "script_vm/saves/global_loader.h"
#include "script_vm/saves/global_saver.h"
#include "script_vm/machine/jaffa_vm.h"
#include "script_vm/storage/memory_file_compress.h"
#include "script_vm/storage/read_file.h"
#include "script_vm/saves/resume.h"
#include "script_vm/storage/resume_manager.h"
#include "script_vm/saves/resume_save.h"
#include "script_vm/storage/write_file.h"
#include "system_libraries/commonsystemdata/common_system_data.h"
#include "system_libraries/crayfish/window_pos_file.h"
#include "system_libraries/msgskip/msg_skip.h"
#include "system_libraries/passregister/pass_register.h"
#include "system_libraries/vsfile/vs_file.h"
#include "testing/debug_groups_writer.h"
#include "testing/debug_info_writer.h"
#include "testing/flat_writer.h"
#include "testing/font_pack_writer.h"
#include "testing/image_writers.h"
#include "testing/ogg_vorbis_writer.h"
#include "testing/pol_writer.h"
#include "testing/qdr_writer.h"
#include "testing/qpk_writer.h"
#include "testing/slk_writer.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"
#include "testing/wav_writer.h"
#include "testing/xxi_writer.h"

namespace imageseeds {
// Declared by hand, so the parameter types must stay the same as in the definition in
// image_seeds.cpp. If they differ, this declares another overload and the program fails to link.
// The same holds for the makers declared below.
void MakeImageSeeds(const std::function<void(const std::string&, const std::string&,
                                             const std::vector<std::uint8_t>&)>& write);
}  // namespace imageseeds

namespace libraryseeds {
void MakeLibrarySeeds(const std::function<void(const std::string&, const std::string&,
                                               const std::vector<std::uint8_t>&)>& write);
}  // namespace libraryseeds

namespace shaderseeds {
void MakeShaderSeeds(const std::function<void(const std::string&, const std::string&,
                                              const std::vector<std::uint8_t>&)>& write);
}  // namespace shaderseeds
namespace skeletonseeds {
void MakeSkeletonSeeds(const std::function<void(const std::string&, const std::string&,
                                                const std::vector<std::uint8_t>&)>& write);
}  // namespace skeletonseeds

namespace scenestateseeds {
void MakeSceneStateSeeds(const std::function<void(const std::string&, const std::string&,
                                                  const std::vector<std::uint8_t>&)>& write);
}  // namespace scenestateseeds

namespace {

using Bytes = std::vector<std::uint8_t>;

// main sets this before the first maker runs. Write and MakeSaveSeeds build their paths on it.
std::filesystem::path g_output;
// Set by Fail and not cleared again, so a single failure anywhere turns the exit code into 1 while
// the other seeds are still made.
bool g_failed = false;

// Reports and returns, without stopping anything. A caller that cannot go on after a failure has
// to return or continue by itself.
void Fail(const std::string& what) {
    std::fprintf(stderr, "make-seeds: %s\n", what.c_str());
    g_failed = true;
}

// Makes the harness folder on demand; a folder that is there already is no error. The makers in
// other namespaces get this function as their callback, so their files and failures go the same
// way.
void Write(const std::string& harness, const std::string& name, const Bytes& bytes) {
    const std::filesystem::path folder = g_output / harness;
    std::filesystem::create_directories(folder);
    if (!testsupport::WriteHostFile((folder / name).string(), bytes))
        Fail("cannot write " + (folder / name).string());
}

// The text is stored byte for byte. Where a reader expects Shift-JIS, the caller has to pass it
// through Sjis first.
void WriteText(const std::string& harness, const std::string& name, const std::string& text) {
    Write(harness, name, Bytes(text.begin(), text.end()));
}

std::string Sjis(const std::string& utf8) {
    return platform::text::Utf8ToSjis(utf8);
}

// Binary mode keeps CR LF pairs as they are. False means the file could not be opened; an empty
// file gives true and an empty text.
bool ReadHostFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

// Every chunk kind the reader knows, in one small script.
const char kRichScript[] = R"(
.keyc 77
.gver 123
.group Save
.global int score group=Save
.global string name
.global struct:Point origin
.global array@int/2 grid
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
.hll Math int Sin float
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

// Each script is assembled once and written in two forms. If the sample cannot be read, the
// failure is noted and the two built-in scripts are still made.
void MakeScriptSeeds(const std::string& sampleSource) {
    std::vector<std::pair<std::string, std::string>> sources = {
        {"rich", kRichScript}, {"minimal", ".function void main\n RETURN\n"}};
    std::string sample;
    if (ReadHostFile(sampleSource, sample))
        sources.emplace_back("sample", sample);
    else
        Fail("cannot read " + sampleSource);
    for (const auto& [name, source] : sources) {
        testsupport::CVxbAssembler assembler;
        testsupport::VxbImage image;
        std::string error;
        // A script that does not assemble is reported under its name with the assembler's message,
        // and the loop goes on with the next one.
        if (!assembler.Assemble(source, image, error)) {
            Fail(name + ": " + error);
            continue;
        }
        // Both seeds come from the same image, so a body and a file of the same name describe the
        // same script.
        Write("jab_file", name + ".vxb", testsupport::CVxbWriter::Build(image));
        Write("jab_body", name + ".body", testsupport::CVxbWriter::BuildBody(image));
    }
}

void MakeDebugSeeds() {
    Write("debug_file", "head.DebugA", testsupport::BuildDebugInfoHead(77));
    Write("debug_file", "old.DebugA", testsupport::BuildDebugInfoHead(-1, 2));
    // Whole files for the debugger: two sources, functions, a class and
    // variable records of both versions.
    testsupport::DebugInfoDescription info;
    // The first text ends its lines with LF, the second with CR LF and without a line end at the
    // close. The functions and the class below name their source by the same string,
    // "sub\lib.txt", so a renamed source must be renamed there too.
    info.sources = {{"main.txt", "void main() {\n  f();\n}\n", {}}, {"sub\\lib.txt", "int f() {\r\n\treturn 1;\r\n}", {}}};
    // One map per source in the same order. The first text has three lines and an empty rest after
    // the last feed, which fits its four values; the second has three lines and three values.
    info.addressMaps = {{0, -1, 12, 20}, {30, 38, 46}};
    testsupport::DebugFunction function;
    function.name = "Pt@move";
    function.arguments = {{10, 0, "", "dx"}, {17, 1, "Pt", "list"}};
    function.file = "sub\\lib.txt";
    info.functions = {function};
    // The same function stands in the function list and again inside the class, so the file holds
    // its record in both places.
    info.classes = {{"Pt", "sub\\lib.txt", 1, {function}}};
    testsupport::DebugVarSource variable;
    variable.name = "x";
    variable.stringValue = "text";
    info.varSources = {{variable, variable}, {variable}};
    Write("debug_info", "v1.DebugA", testsupport::BuildDebugInfo(info));
    // Only this field changes between the two files, so v1 and v0 differ in how the variable
    // records are written and in nothing else.
    info.varVersion = 0;
    Write("debug_info", "v0.DebugA", testsupport::BuildDebugInfo(info));
    // Variable groups: root, a folder group and one whose name holds a trail byte 0x5C.
    testsupport::DebugGroupsDescription groups;
    // In the last path the bytes 83 5C are one Shift-JIS character and the 5C after them is the
    // separator. Splitting byte by byte would find three separators where there are two, and cut
    // the character in half.
    groups.entries = {{"hp", "a.txt"}, {"mp", "src\\battle\\b.txt"}, {"x", "src\\\x83\x5C\\c.txt"}};
    Write("debug_groups", "groups.DebugV", testsupport::BuildDebugGroups(groups));
    groups.extraCount = 2;
    Write("debug_groups", "short.DebugV", testsupport::BuildDebugGroups(groups));
}

void MakeSaveSeeds() {
    kolm3vm::CMemoryFileCompress container;
    if (!container.Init()) {
        Fail("no save container");
        return;
    }
    std::string pattern;
    // The letters A to W repeat every 23 characters, which gives the compressor long matches. The
    // 600 characters are 26 full rounds and then "AB".
    for (int i = 0; i < 600; ++i)
        pattern += static_cast<char>('A' + i % 23);
    const std::vector<std::pair<std::string, std::string>> payloads = {
        {"empty", ""}, {"text", "group save payload"}, {"pattern", pattern}};
    // The container writes its files itself and does not pass through Write, so the folder has to
    // be made here.
    const std::filesystem::path folder = g_output / "save_container";
    std::filesystem::create_directories(folder);
    for (const auto& [name, payload] : payloads) {
        std::string path;
        // Save takes its path in Shift-JIS, so the host path is converted first. The || skips Save
        // when the conversion fails, so it is not called with an unfilled path.
        if (!platform::file::HostPathToSjis(std::filesystem::absolute(folder / (name + ".sav")).string(),
                                            path) ||
            !container.Save(path, payload.data(), static_cast<std::uint32_t>(payload.size()))) {
            Fail("cannot write the save seed " + name);
        }
    }
}

// Makes a freshly filled writer for each caller, so a layout changed by one of them does not reach
// the other.
testsupport::CQPKWriter ArchiveWriter() {
    testsupport::CQPKWriter writer;
    writer.Add("cg/title.png", "not really a png");
    writer.Add(Sjis("音声\\声01.ogg"), std::string(40, 'v'));
    auto& empty = writer.Add("Empty.txt", std::string());
    // Set through the reference before the next Add, which might move the entries.
    empty.valueA = 7;
    writer.Add("data\\table.xxi", "XI2");
    return writer;
}

void MakeArchiveSeeds() {
    testsupport::CQPKWriter writer = ArchiveWriter();
    Write("qpk_archive", "four.qpk", writer.Build());
    // The change counts for the next Build only, so the archive is built a second time with the
    // same four entries.
    writer.GetLayout().rebuilt = 0;
    Write("qpk_archive", "not_rebuilt.qpk", writer.Build());
    Write("qpk_archive", "empty.qpk", testsupport::CQPKWriter().Build());

    // The table is led by a little-endian 4, the number of entries ArchiveWriter adds. Adding an
    // entry there means changing this byte too.
    Bytes seed = {4, 0, 0, 0};
    // Taken from a new writer, because the one above now has rebuilt set to 0.
    const Bytes table = ArchiveWriter().BuildTable();
    seed.insert(seed.end(), table.begin(), table.end());
    Write("qpk_table", "four.table", seed);
}

void MakeXXISeeds() {
    // The rows cover the ways to give an index: one number, a range with and without blanks, and
    // an index with no values behind it. 4294967295 is 2^32 - 1, the largest unsigned 32-bit
    // value, which has the same bits as -1. "key" comes twice in the data block, with 5 and with
    // 7, so the reader also meets a duplicate.
    WriteText("xxi_text", "table.txt",
              Sjis("// 効果音の表\n"
                   "Version = 1\n"
                   "NumofLink = 10\n"
                   "NumofDWORD=4 NumofString = 2\n"
                   "DefaultDWORD [3] = 9\n"
                   "DWORD {\n"
                   "  0, 10, 11, 12, 13\n"
                   "  [2-5], 7, 8   // columns 2 and 3 keep their values\n"
                   "  [ 8 - 9 ], -1\n"
                   "  6\n"
                   "  7 , 4294967295\n"
                   "}\n"
                   "data DWORD { \"key\" = 5 \"キー\" = 6 \"key\" = 7 }\n"));
    // The whole table stands on one line, so the reader cannot lean on line feeds to tell the
    // settings and blocks apart.
    WriteText("xxi_text", "small.txt",
              "NumofLink = 2 NumofDWORD = 1 DWORD { 1, 5 } data DWORD { \"a\" = 1 }");

    testsupport::CXXIBinaryWriter writer;
    // Both rows have three numbers and two strings, as a table needs equal columns. The second row
    // starts its strings with an empty one.
    writer.rows = {{{1, 2, 3}, {"a", Sjis("効果音")}}, {{4, 5, 6}, {"", "b"}}};
    writer.keys = {{"left", 10}, {Sjis("右"), 20}};
    Write("xxi_binary", "table.xxi", writer.Build());
    // A writer with nothing added gives a table without rows or keys.
    Write("xxi_binary", "empty.xxi", testsupport::CXXIBinaryWriter().Build());
}

void MakeEXSeeds() {
    // The three texts share out the syntax: single values and lists here, then tables with a key
    // column, then trees.
    WriteText("ex_source", "values.txtex",
              Sjis("#define N = 4\n"
                   "X = ( N * N << 1 | 1 )\n"
                   "F = - float 2.5\n"
                   "S = \"日本\\n語\"\n"
                   "A = [ 1, 2.5, \"a\", ( 2 * 3 ), int 1.5 ]\n"));
    // The first row leaves name and rate blank, the two columns declared with a default. The inner
    // pos table has one row there and two in the next.
    WriteText("ex_source", "tables.txtex",
              Sjis("T ( key int id, string name = \"none\", float rate = 1.0, pos ( int x, int y ) )\n"
                   "{ 1, , , { 2, 3 ; } ; 2, \"two\", 2.5, { 4, 5 ; 6, 7 ; } ; }\n"
                   "K ( key string k ) { \"a\" ; \"b\" ; }\n"));
    // The number of stars gives the depth: a and b lie at depth 1, c and d below b at depth 2, and
    // the last entry returns to depth 1.
    WriteText("ex_source", "trees.txtex",
              Sjis("R * a = 1 * b ** c = 2 ** d = \"x\" * \"項目\" = [ 1, 2 ]\n"
                   "#include \"sub\"\n"
                   "Y = 3\n"));
}

// The sample goes out as it was read, without Sjis, because it is a settings file in its own
// encoding already. The text below is written in this source and has to be converted.
void MakeIniSeeds(const std::string& sampleSettings) {
    std::string sample;
    if (ReadHostFile(sampleSettings, sample))
        WriteText("ini_file", "sample.ini", sample);
    else
        Fail("cannot read " + sampleSettings);
    // Values come quoted and bare, and some lines hold several settings. The VolumeValancer
    // indexes jump from 0 to 3, and the second one has a name but no rate.
    WriteText("ini_file", "full.ini",
              Sjis("IniFileVersion = 2\n"
                   "GameName = \"ゲーム\" // comment\n"
                   "RegName = Reg\n"
                   "CodeName = \"code.vxb\"\n"
                   "BootName = Boot\n"
                   "DLL = \"DLL\"\n"
                   "SaveFolder = \"Save\\Data\"\n"
                   "UseJoypad = true\n"
                   "DefaultVolumeRate = 80\n"
                   "ViewWidth = 1280 ViewHeight = 720 MainSurfaceBpp = 32\n"
                   "MainVM = x MsgSkipName = y ShowSoundSettingMenu = z\n"
                   "VolumeValancer[0] = \"全体\", 100\n"
                   "VolumeValancer[3] = \"BGM\"\n"
                   "LoadDLL = { \"a.so\", \"sub.inc\", \"none.inn\" }\n"));
}

// Runs the save script: its globals are then filled and its resume save lies
// in a memory slot.
void MakeSaveStateSeeds() {
    // The script has to be on disk before the fixture starts a machine on it.
    if (!fuzzsupport::WriteSaveScript()) {
        Fail("cannot write the save script");
        return;
    }
    fuzzsupport::CVmFixture fixture;
    // The machine belongs to the fixture. It is used to the end of this function, for the resume
    // save and then for the globals, so the fixture must stay in scope.
    kolm3vm::CJaffaVM* vm = fixture.Start();
    if (!vm || !fixture.Run()) {
        Fail("the save script did not run");
        return;
    }
    kolm3vm::CReadFile resume;
    // An empty save counts as none, as it would give a seed without content.
    if (vm->GetResumeManager().ReadFile("", fuzzsupport::kSeedSlot, resume, true) && resume.GetSize() > 0) {
        const std::uint8_t* bytes = resume.GetBlock().GetData();
        const Bytes payload(bytes, bytes + resume.GetSize());
        // Written before the check below, so a seed that does not load stays on disk for a look
        // while the run ends with exit code 1.
        Write("resume_save", "script.resume", payload);
        // A seed its loader refuses would only test the first check.
        fuzzsupport::CVmFixture other;
        // A second machine does the test load. Loading into vm would replace the state from which
        // the global saves are still to be built.
        kolm3vm::CJaffaVM* fresh = other.Start();
        kolm3vm::CResume result;
        // The steps hang together through ||: the machine must start before its manager is used,
        // and the bytes must lie in the slot "<memory>check" before LoadResume looks for them
        // there.
        if (!fresh ||
            !fresh->GetResumeManager().WriteBytes("", "<memory>check", payload.data(),
                                                  static_cast<std::uint32_t>(payload.size()), true) ||
            !kolm3vm::LoadResume(*fresh, "", fuzzsupport::kSaveKey, "<memory>check", result)) {
            Fail("the resume seed does not load");
        }
    } else {
        Fail("the save script left no resume save");
    }
    // The first pass saves the globals without a filter, the second only those of group G.
    for (const bool filtered : {false, true}) {
        kolm3vm::CGlobalSaver saver(&vm->GetCompressor());
        saver.SetGroupName(filtered ? "G" : "");
        saver.SetGroupFilter(filtered);
        kolm3vm::CWriteFile out;
        std::int32_t count = 0;
        // BuildImage fills count, so it has to run before the comparison. A save of no globals is
        // a failure too, because a seed without values would show a reader nothing.
        if (!saver.BuildImage(vm->GetPageManager(), fuzzsupport::kSaveKey, count, vm->GetScript(), out) ||
            count == 0) {
            Fail("no group save image");
            continue;
        }
        // GetPosition is the number of bytes written so far, so it marks the end of the payload.
        Write("group_save", filtered ? "group_g.payload" : "all.payload",
              Bytes(out.GetData(), out.GetData() + out.GetPosition()));
        fuzzsupport::CVmFixture other;
        kolm3vm::CJaffaVM* fresh = other.Start();
        const std::string path = fuzzsupport::ScratchFolder() + "\\check.sav";
        kolm3vm::CGlobalLoader loader(&vm->GetCompressor());
        std::int32_t loaded = 0;
        // The seed is the bare payload, so for the check it is first packed into a container file
        // and then loaded into a new machine. Comparing loaded with count catches a global that
        // the loader passes over without an error.
        if (!fresh || !fresh->GetCompressor().Save(path, out.GetData(), out.GetPosition()) ||
            !loader.Load(fuzzsupport::kSaveKey, path, loaded, fresh->GetScript(), fresh->GetPageManager()) ||
            loaded != count) {
            Fail("the group seed does not load");
        }
    }
}

// Short sounds of each kind: WAV in the formats a buffer plays and a few it
// refuses or that bend the chunk walk, and Ogg Vorbis mono and stereo.
void MakeSoundSeeds() {
    // The sound builders give vectors of char, while Write takes unsigned bytes, so the image is
    // copied over.
    auto put = [](const std::string& name, const std::vector<char>& image) {
        Write("sound_data", name, Bytes(image.begin(), image.end()));
    };
    testsupport::WavSpec stereo;
    // The tone is told its channels, rate and depth apart from the header. 2, 44100 and 16 have to
    // agree with the WavSpec, here its defaults; a spec that changes a field, as those below do,
    // needs the same change in its tone.
    put("stereo16.wav", testsupport::BuildWav(stereo, testsupport::MakeTonePcm(2, 44100, 16, 600)));
    testsupport::WavSpec mono8;
    mono8.channels = 1;
    mono8.bitsPerSample = 8;
    mono8.samplesPerSec = 22050;
    mono8.listChunk = true;
    put("mono8_list.wav", testsupport::BuildWav(mono8, testsupport::MakeTonePcm(1, 22050, 8, 500)));
    testsupport::WavSpec deep;
    deep.bitsPerSample = 24;
    // An 18-byte fmt chunk is the plain 16 bytes plus a two-byte size for extra data, so the
    // reader must step by the chunk's stated size and not by a fixed 16.
    deep.fmtSize = 18;
    put("fmt18_24bit.wav", testsupport::BuildWav(deep, testsupport::MakeTonePcm(2, 44100, 24, 100)));
    testsupport::WavSpec claiming;
    // The data chunk claims 100000 bytes, far more than the short tone behind it, so the reader
    // has to hold on to the real end of the file.
    claiming.claimedDataSize = 100000;
    put("claims_more.wav", testsupport::BuildWav(claiming, testsupport::MakeTonePcm(2, 44100, 16, 100)));
    // Channel count and rate go to the tone and to the encoder, and both must get the same pair.
    put("mono22050.ogg", testsupport::BuildOggVorbis(1, 22050, testsupport::MakeToneSamples(1, 22050, 4410)));
    put("stereo44100.ogg",
        testsupport::BuildOggVorbis(2, 44100, testsupport::MakeToneSamples(2, 44100, 4410)));
}

}  // namespace

// The archive mixes stored and compressed entries. The first argument 1 is used twice, once for
// each form, and the last entry is 300 equal bytes, which zlib shrinks to almost nothing.
void MakeShaderArchiveSeeds() {
    testsupport::CSLKWriter writer;
    const std::string code = "#version 330 core\nvoid main() {}\n";
    writer.AddStored(1, Bytes(code.begin(), code.end()));
    writer.AddZlib(2, Bytes(code.begin(), code.end()));
    writer.AddZlib(1, Bytes(300, 7));
    Write("shader_archive", "mixed.slk", writer.Build());
    testsupport::CSLKWriter empty;
    Write("shader_archive", "empty.slk", empty.Build());
}

void MakeFontPackSeeds() {
    using namespace testsupport;
    FontPackGlyph a;
    a.code = 'A';
    a.width = 6;
    // One string per pixel row: eight rows for the size 8 this glyph goes into, each six
    // characters long to match the width.
    a.rows = {"#....#", ".#..#.", "..##..", "######", "#....#", "#....#", "#....#", "#....#"};
    FontPackGlyph blank = SolidGlyph(' ', 4, 8);
    // The glyph keeps its code and width but is written without pixel data, the case of a blank.
    blank.omitData = true;
    // Two sizes of one font. The third argument of SolidGlyph repeats the size, 8 or 16, while the
    // widths vary freely: 0x8140 is 20 wide in the size 8 set, wider than it is high.
    Write("font_pack", "small.fnl",
          BuildFontPack({FontPackFont{{FontPackSize{8, 0, {a, blank, SolidGlyph(0x8140, 20, 8)}},
                                       FontPackSize{16, 0, {SolidGlyph('A', 9, 16)}}}}})
              .bytes);
    // Two fonts of one size each: a two-byte code of 64 x 64 pixels, and 0xDF, the last of the
    // single-byte katakana codes in Shift-JIS.
    Write("font_pack", "two-fonts.fnl",
          BuildFontPack({FontPackFont{{FontPackSize{64, 0, {SolidGlyph(0x82A0, 64, 64)}}}},
                         FontPackFont{{FontPackSize{8, 0, {SolidGlyph(0xDF, 3, 8)}}}}})
              .bytes);
}

// Activity files: an empty activity, one with values, one with three related
// parts (the test views stand in for the widgets).
void MakeActivitySeeds() {
    partstest::CGUIFixture fixture;
    // Lets the activity data reach the components through the fixture's list. It holds only a
    // reference, so the fixture, declared first, has to outlive it.
    struct CListStore : partsengine::IActivityPartStore {
        explicit CListStore(partsengine::CGUIComponentList& list) : m_list(list) {}
        bool Exists(std::int32_t number) override { return m_list.Exists(number); }
        partsengine::CGUIComponent* Get(std::int32_t number) override { return m_list.Get(number); }
        std::int32_t AllocateNumber() override { return m_next++; }
        void RemoveComponent(std::int32_t number) override { m_list.Remove(number); }
        partsengine::CGUIComponentList& m_list;
        // New numbers start far above the hand-picked ones of this function, so the two cannot
        // meet.
        std::int32_t m_next = 1000001000;
    } store(*fixture.m_list);
    partsengine::CActivityData values;
    values.m_stringFlags = {"open"};
    values.m_intents["go"].m_strings = {"next", "back"};
    values.m_funcMaps["menu"][1].m_map = {{"k", "v"}, {"e", ""}};
    values.m_numbers = {-1, 7};
    // A copy of values, so the third activity has the flags, intents and maps of the second as
    // well as its parts.
    partsengine::CActivityData parts = values;
    for (std::int32_t number : {5, 6, 7}) {
        // The component gets its view before it is registered, so there is something to save under
        // the name "p5", "p6" or "p7".
        fixture.m_list->Get(number)->MakeCheckBoxView();
        parts.RegisterPart(number, "p" + std::to_string(number));
    }
    // Parts 6 and 7 become children of 5, and 6 also points at 7. The saved image thus holds links
    // up to a parent and across to a sibling.
    fixture.m_list->Get(6)->SetParent(5);
    fixture.m_list->Get(7)->SetParent(5);
    fixture.m_list->Get(6)->SetFadeLink(7);
    const partsengine::CActivityData empty;
    int index = 0;
    // Pointers avoid copying the activities. Their order decides the file numbers: 0 is the empty
    // one, 1 the values, 2 the parts.
    for (const partsengine::CActivityData* data :
         std::initializer_list<const partsengine::CActivityData*>{&empty, &values, &parts}) {
        fileimage::CFileImageMaker writer;
        if (!data->Save(writer, &store))
            Fail("activity seed");
        std::vector<std::uint8_t> bytes = writer.GetVector();
        // The image harness takes the activity image before packing.
        Write("activity_image", "activity" + std::to_string(index) + ".bin", bytes);
        // PackFile changes bytes in place, so the unpacked image has to be written before this
        // line.
        if (!partsengine::CActivityDataList::PackFile(bytes))
            Fail("activity seed packing");
        // The counter moves on here, at its last use, so the raw and the packed file of one
        // activity share a number.
        Write("activity_file", "activity" + std::to_string(index++) + ".pact", bytes);
    }
}

// Widget view images, each after its int32 view kind: a new button, check
// box and radio-button box, and each with settings; an activity image with
// a radio-button group of three registered members.
void MakeWidgetSeeds() {
    partstest::CGUIFixture fixture;
    // This has to come before the first Make call. The images are meant to be those of the real
    // widgets, and the casts below rely on their classes.
    fixture.UseRealWidgets();
    auto save = [](const std::string& name, partsengine::CGUIView* view) {
        fileimage::CFileImageMaker writer;
        // The kind goes in front of the view's own data, because the image harness has to know
        // which view to make before it can load the rest.
        writer.WriteInt(view->GetViewKind());
        if (!view->Save(writer))
            Fail("widget seed");
        Write("widget_image", name, writer.GetVector());
    };
    // Parts 1 to 3 are made now because they become the members of the radio-button group further
    // down.
    for (std::int32_t number : {1, 2, 3})
        fixture.m_list->Get(number)->MakeCheckBoxView();
    save("button.bin", fixture.m_list->Get(10)->MakeButtonView());
    save("check_box.bin", fixture.m_list->Get(11)->MakeCheckBoxView());
    save("radio.bin", fixture.m_list->Get(12)->MakeRadioButtonBoxView());
    // The Make call returns the base view, and the model with its settings is reached through the
    // button class.
    auto* button = dynamic_cast<partsengine::CGUIButtonView*>(fixture.m_list->Get(13)->MakeButtonView());
    auto& b = button->GetModel();
    b.SetSize(64, 24);
    b.SetEnabled(false);
    // One value below 0, one above 255 and one in the usual range, so the image holds colours that
    // do not fit a byte.
    b.SetColor(-5, 300, 7);
    b.SetTextProperty(partsengine::CCharSpriteProperty(1, 20, 10, 20, 30, 1.5f, 2.0f, 1, 2, 3));
    b.SetCGName("btn");
    // The caption has a line feed and a two-byte character.
    b.SetCaption("OK\n\x82\xA0");
    b.SetCaptionPosition(9);
    b.SetCharacterSpacing(2);
    b.SetLineSpacing(4);
    save("button_set.bin", button);
    auto* box = dynamic_cast<partsengine::CGUICheckBoxView*>(fixture.m_list->Get(14)->MakeCheckBoxView());
    box->SetCheck(true);
    box->GetModel().SetCaption("Sound");
    box->GetModel().SetButtonLook(true);
    box->GetModel().SetCGName("chk");
    save("check_box_set.bin", box);
    auto* group =
        dynamic_cast<partsengine::CGUIRadioButtonBoxView*>(fixture.m_list->Get(15)->MakeRadioButtonBoxView());
    // Added out of order, so the image shows whether the members keep the order 3, 1, 2 or get
    // sorted.
    for (std::int32_t member : {3, 1, 2})
        group->AddMember(member);
    save("radio_members.bin", group);
    // The same kind of adapter as in MakeActivitySeeds, over this fixture's list.
    struct CListStore : partsengine::IActivityPartStore {
        explicit CListStore(partsengine::CGUIComponentList& list) : m_list(list) {}
        bool Exists(std::int32_t number) override { return m_list.Exists(number); }
        partsengine::CGUIComponent* Get(std::int32_t number) override { return m_list.Get(number); }
        std::int32_t AllocateNumber() override { return m_next++; }
        void RemoveComponent(std::int32_t number) override { m_list.Remove(number); }
        partsengine::CGUIComponentList& m_list;
        std::int32_t m_next = 1000001000;
    } store(*fixture.m_list);
    partsengine::CActivityData activity;
    // The members are registered along with the group, so the numbers it refers to belong to parts
    // of the same activity.
    activity.RegisterPart(15, "group");
    for (std::int32_t member : {1, 2, 3})
        activity.RegisterPart(member, "m" + std::to_string(member));
    fileimage::CFileImageMaker writer;
    if (!activity.Save(writer, &store))
        Fail("radio activity seed");
    std::vector<std::uint8_t> bytes = writer.GetVector();
    Write("activity_image", "activity_radio.bin", bytes);
    // Again after the raw image is written, since the packed bytes replace the plain ones.
    if (!partsengine::CActivityDataList::PackFile(bytes))
        Fail("radio activity seed packing");
    Write("activity_file", "activity_radio.pact", bytes);
}

// Single-line text box images after their view kind 4: a new box, and one
// with every setting and a text ending in a lone lead byte.
void MakeTextBoxSeeds() {
    partstest::CGUIFixture fixture;
    // The view class has to be registered before a component is asked to make one.
    partsengine::CGUITextBoxView::Register();
    auto save = [](const std::string& name, partsengine::CGUIView* view) {
        fileimage::CFileImageMaker writer;
        writer.WriteInt(view->GetViewKind());
        if (!view->Save(writer))
            Fail("text box seed");
        Write("widget_image", name, writer.GetVector());
    };
    save("text_box.bin", fixture.m_list->Get(1)->MakeTextBoxView());
    auto* box = partsengine::GetTextBoxView(fixture.m_list->Get(2));
    if (!box)
        Fail("text box seed");
    partsengine::CGUITextBoxModel& m = box->GetModel();
    m.SetSize(120, 40);
    m.SetTextProperty(partsengine::CCharSpriteProperty(1, 20, 10, 20, 30, 1.5f, 2.0f, 1, 2, 3));
    m.SetReadOnly(true);
    // The text below is 8 bytes long and so stays within this limit of 12.
    m.SetMaxLength(12);
    // 0xF0 is a lead byte, but the blank after it is no trail byte, so it stands alone like the
    // 0x82 at the end. The blank also ends the hex escape, which would otherwise take in the c.
    m.SetText("ab\x82\xA0\xF0 c\x82");
    m.SetSelectionColor(300, -2, 9);
    m.SetBackgroundCGName("field");
    m.SetSpareValue(-3);
    save("text_box_set.bin", box);
}

// Scroll bar, list box and combo box images after their view kinds: new
// ones, a bar scrolled with a CG name, a list of items scrolled and selected,
// a combo box with a text.
void MakeListWidgetSeeds() {
    partstest::CGUIFixture fixture;
    fixture.UseRealWidgets();
    // The three widget classes are registered before the first view of each is made.
    partsengine::CGUIScrollbarView::RegisterBoth();
    partsengine::CGUIListBoxView::Register();
    partsengine::CGUIComboBoxView::Register();
    auto save = [](const std::string& name, partsengine::CGUIView* view) {
        if (!view)
            return Fail("list widget seed");
        fileimage::CFileImageMaker writer;
        writer.WriteInt(view->GetViewKind());
        if (!view->Save(writer))
            Fail("list widget seed");
        Write("widget_image", name, writer.GetVector());
    };
    save("v_scrollbar.bin", fixture.m_list->Get(1)->MakeVScrollbarView());
    partsengine::CGUIScrollbarView* bar = partsengine::GetHScrollbarView(fixture.m_list->Get(2));
    bar->GetModel().SetVisible(10);
    bar->GetModel().SetPos(45);
    bar->GetModel().SetStep(3);
    bar->GetModel().SetCGName("sb");
    save("h_scrollbar_set.bin", bar);
    partsengine::CGUIListBoxView* list = partsengine::GetListBoxView(fixture.m_list->Get(3));
    // Twenty items, so that the selected 15 and the top item 7 are both valid indexes. They
    // differ, so a reader that swaps the two fields gives a visibly different list.
    for (int i = 0; i < 20; ++i)
        list->GetModel().AddItem("item " + std::to_string(i));
    list->SetSelect(15);
    list->SetTopItem(7);
    list->GetModel().SetSpareValue(4);
    save("list_box.bin", list);
    partsengine::CGUIComboBoxView* combo = partsengine::GetComboBoxView(fixture.m_list->Get(4));
    combo->GetModel().SetText("text");
    combo->GetModel().SetBackgroundCGName("field");
    save("combo_box.bin", combo);
}

// Multi-line text box and layout box images after their view kinds: new
// ones, a box with every setting, scrolled, its text holding lone lead bytes
// before a line feed and at the end, and a layout box wrapping rows.
void MakeMultiLineLayoutSeeds() {
    partstest::CGUIFixture fixture;
    // The scroll bars are registered along with the multi-line box because that box has one of its
    // own, which is set further down.
    partsengine::CGUIScrollbarView::RegisterBoth();
    partsengine::CGUIMultiTextBoxView::Register();
    partsengine::CGUILayoutBoxView::Register();
    auto save = [](const std::string& name, partsengine::CGUIView* view) {
        if (!view)
            return Fail("multi-line or layout seed");
        fileimage::CFileImageMaker writer;
        writer.WriteInt(view->GetViewKind());
        if (!view->Save(writer))
            Fail("multi-line or layout seed");
        Write("widget_image", name, writer.GetVector());
    };
    save("multi_text_box.bin", fixture.m_list->Get(1)->MakeMultiTextBoxView());
    partsengine::CGUIMultiTextBoxView* box = partsengine::GetMultiTextBoxView(fixture.m_list->Get(2));
    if (!box)
        return Fail("multi-line seed");
    partsengine::CGUIMultiTextBoxModel& m = box->GetModel();
    m.SetSize(120, 60);
    // The first 0x82 stands right before a line feed, so a reader that takes two bytes after each
    // lead byte would swallow the line end and join two lines. The last one has nothing after it
    // at all.
    m.SetText("line one\nab\x82\n\x88\x9F\x88\xA0 long line of text\nlast\x82");
    m.SetSelectionColor(300, -2, 9);
    m.SetCGName("mt");
    m.SetSpareValueA(5);
    m.SetSpareValueB(-6);
    // The scroll position is held twice, in the bar's model and as a mirror in the box's model.
    // Both are set to 20 by hand so that the image agrees with itself.
    box->GetVScrollbar()->GetModel().SetPos(20);
    m.MirrorScrollPos(20, 10);
    save("multi_text_box_set.bin", box);
    save("layout_box.bin", fixture.m_list->Get(3)->MakeLayoutBoxView());
    partsengine::CGUILayoutBoxView* layout = partsengine::GetLayoutBoxView(fixture.m_list->Get(4));
    layout->GetModel().SetMode(2);
    layout->GetModel().SetWrap(true, 30);
    layout->GetModel().SetAlignment(9);
    // Four different margins, so that swapped sides would show after loading.
    layout->GetModel().SetMargin(1, 2, 3, 4);
    save("layout_box_set.bin", layout);
}

// Whole-state images of the parts engine, packed as the script array holds
// them: an empty engine, and one with parts in three controllers, queued
// messages, a playing engine motion with a stashed level and activity names.
void MakeEngineStateSeeds() {
    partstest::CGUIFixture fixture(false);
    fixture.UseFakePartsView();
    int index = 0;
    for (bool full : {false, true}) {
        // Each pass has its own engine, so nothing from the empty one reaches the full one.
        partsengine::CGUIEngine engine;
        partsengine::CGUIControllerStack& stack = engine.GetStack();
        stack.Init(nullptr, nullptr, nullptr, nullptr, nullptr);
        stack.GetTop();
        if (full) {
            stack.Get(1)->MakePartsView();
            // Part 1 was made in the controller that was on top before this push. Parts 2 and 3
            // are made after it, so the image has parts spread over the stack.
            stack.PushController(stack.AllocateNumber(), -1);
            stack.Get(2)->MakeCheckBoxView();
            stack.Get(3)->SetParent(2);
            stack.Get(3)->GetModel().m_shakeXList.Add(partsengine::CMotionDataInt(4, 0, 0, 90, ""));
            // The handlers are called directly, without an input event, to leave messages in the
            // queue. They must come before the save and nothing may empty the queue in between.
            stack.Get(1)->OnClick(nullptr, 8, 9, 1);
            stack.Get(2)->OnKeyDown(nullptr, 32);
            engine.AddScreenShake(10, 4, 0, 200);
            engine.AddSoundCue(7, 40);
            // The order builds two levels: the first motion starts, runs on to 30 and is stashed,
            // then a second shake is added and started. At the save one level is put away and one
            // is playing.
            engine.BeginEngineMotion();
            engine.AdvanceMotion(30, false);
            engine.StashEngineMotion(true);
            engine.AddScreenShake(6, 2, 5, 120);
            engine.BeginEngineMotion();
            engine.GetActivityList().GetOrCreate("menu");
            engine.GetActivityList().GetOrCreate("title");
        }
        fileimage::CFileImageMaker writer;
        std::vector<std::uint8_t> bytes;
        // PackImage is reached only when the state was saved. It fills a separate vector, so the
        // plain image is still in the writer for the next harness.
        if (!engine.SaveStateImage(writer, false) || !partsengine::PackImage(writer.GetVector(), bytes))
            Fail("engine state seed");
        // The image harness takes the image before packing.
        Write("engine_state_image", "engine" + std::to_string(index) + ".bin", writer.GetVector());
        Write("engine_state", "engine" + std::to_string(index++) + ".bin", bytes);
    }
}

// Builds one file per version, each with an image, a sound, a stop motion, an emitter and a nested
// time line, and gives it to both the reading and the playing harness.
void MakeFlatSeeds() {
    using namespace testsupport;
    // Colour type 6 is RGB with alpha at 8 bits, so 4 x 2 pixels need 32 bytes.
    const Bytes png = WritePNG(4, 2, 6, 8, RandomBytes(32, 5));
    for (int version : {0, 3, 6, 7}) {
        CFlatWriter w(version);
        FlatHeader header;
        header.version = version;
        // Version 0 alone gets the short header.
        header.longForm = version != 0;
        header.spriteLayers = 3;
        w.AddHeader(header);
        FlatEmitter emitter;
        emitter.resource = "img";
        FlatLayer sound;
        sound.kind = 4;
        sound.resource = "se";
        sound.count = 4;
        // Both sound frames lie within the layer's count of 4.
        sound.soundFrames = {0, 2};
        FlatLayer script;
        script.kind = 5;
        script.count = 4;
        script.scriptKeys = {{1, {2, 0}}, {3, {1, 0, 0}}};
        // Resources are found by name: the emitter and the stop motion use "img", and the layers
        // use "em", "tl" and "se". The stop motion is stored as "dir/sm" and called as "dir\sm"
        // below, so the lookup meets both separators.
        w.AddLibrary({w.Image("img", png, 1), CFlatWriter::Sound("se", {1, 2, 3}),
                      CFlatWriter::StopMotion("dir/sm", {"img", 2, 1}), w.Emitter("em", emitter),
                      w.TimeLineEntry("tl", {{FlatGraphicLayer("img", 0, 2), FlatGraphicLayer("em", 0, 1)}})});
        w.AddTimeLine({{FlatGraphicLayer("tl", 0, 3), FlatGraphicLayer("dir\\sm", 2, 2), sound, script}});
        Write("flat_file", "v" + std::to_string(version) + ".flat", w.Build());
        Write("flat_play", "v" + std::to_string(version) + ".flat", w.Build());
    }
}

// Played emitters: between them every shape, direction, follow and path
// mode, with a moving source, fades, gravity, spread, a stop-motion particle
// series and an 8 x 8 path image of one opaque pixel.
void MakeFlatEmitterSeeds() {
    using namespace testsupport;
    const Bytes particle = WritePNG(4, 4, 6, 8, Bytes(64, 200));
    Bytes pathPixels(8 * 8 * 4, 0);
    // Row 3, column 5 of the 8 x 8 picture, at byte (3 * 8 + 5) * 4 + 3 = 119, the alpha of that
    // pixel. All the others stay transparent.
    pathPixels[(3 * 8 + 5) * 4 + 3] = 255;
    const Bytes path = WritePNG(8, 8, 6, 8, pathPixels);
    // The pass number drives the modes through remainders. Pass 4, for example, has version 6,
    // shape 0 and direction mode 4, with 1 for follow, position and path mode. Fewer than six
    // passes would leave out a direction mode.
    for (int i = 0; i < 6; ++i) {
        const int version = i % 2 ? 7 : 6;
        CFlatWriter w(version);
        FlatHeader header;
        header.version = version;
        header.frameRate = 30;
        w.AddHeader(header);
        FlatEmitter e;
        // Pass 3 draws its particles from the stop motion "spark", the others from the single
        // picture.
        e.resource = i == 3 ? "spark" : "p.png";
        e.originPosition = 1 + i;
        e.shape = i % 4;
        e.shapeSizeA = 0.5f;
        e.shapeSizeB = 0.25f;
        e.particleCount = 12 + i;
        e.life = 6;
        e.scale = {1.0f, 0.5f, 1.5f, 1.0f, 0.0f, 0.0f};
        e.scaleRandom = {0.1f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f};
        e.directionMode = i;
        e.direction = {1.0f, 0.5f, 0.0f};
        // The angles go 0, 30, 60 and then round again.
        e.spreadAngle = 30.0f * static_cast<float>(i % 3);
        e.followMode = i % 3;
        e.positionMode = i % 3;
        e.inherit = {1, 2, 0, 1, 2, 0, 1, 2};
        e.initialSpeed = 3.0f;
        e.acceleration = i % 2 ? -1.0f : 1.0f;
        e.extraDistance = 0.5f;
        e.extraDistanceExponent = 2.0f;
        e.speedRandom = 20.0f;
        e.gravity = i % 2;
        e.mass = 2.0f;
        e.drag = 0.5f;
        e.alignToDirection = i % 2;
        e.rotation = {0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 5.0f};
        e.rotationRandom = {0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 0.0f};
        e.fadeInFrames = 2;
        e.fadeOutFrames = 2;
        e.randomSeed = 1000 * i + 7;
        e.pathMode = i % 3;
        e.pathTarget = {2.0f, 1.0f, 0.0f};
        e.pathImage = "path.png";
        FlatLayer layer = FlatGraphicLayer("em", 0, 16);
        // The keys move down by half of what they move across, so the source travels on a slant
        // and the follow modes have something to follow.
        for (FlatGraphicKey& key : layer.keys)
            key.y = key.x * 0.5f;
        w.AddLibrary({w.Image("p.png", particle), w.Image("p_01.png", particle), w.Image("path.png", path),
                      CFlatWriter::StopMotion("spark", {"p.png", 1, i % 3}), w.Emitter("em", e),
                      w.TimeLineEntry("inner", {{layer}})});
        // The emitter plays twice in each file, once directly and once inside the time line
        // "inner", so the nested case is covered with the same settings.
        w.AddTimeLine({{layer, FlatGraphicLayer("inner", 2, 10)}});
        Write("flat_play", "emitter" + std::to_string(i) + ".flat", w.Build());
    }
}

// The 3D engine's token texts (the harness's first byte picks its calls) and
// light-parameter files.
void MakeEngine3DSeeds() {
    for (const char script : {'\x00', '\x1B', '\xE4'}) {
        // The byte is put in front after the text is converted, so Sjis does not see it; adding it
        // to a std::string also keeps the value 0. The cast in the name turns 0xE4 into 228 where
        // a signed char would give -28.
        WriteText("token_reader", "effect" + std::to_string(static_cast<unsigned char>(script)) + ".txt",
                  script + Sjis("// エフェクト\n"
                                "Emitter \"火花\" {\n"
                                "  Frame = 30 ; 秒\n"
                                "  Color [ 0, 線形, ( 1.0, 0.5, -0.25 ) ]\n"
                                "  Mesh * + / = -7 1.2.3 abc_1\n"
                                "}\n"));
    }
    sealengine::CLightParamList list;
    fileimage::CFileImageMaker maker;
    list.Write(maker);
    Write("litp", "default.litp", maker.GetVector());
    // Two values are changed in the list just saved, and it is written into a new maker, since the
    // first still holds the default file.
    list.Values()[23] = 0.0f;
    list.Values()[40] = -3.5f;
    fileimage::CFileImageMaker changed;
    list.Write(changed);
    Write("litp", "changed.litp", changed.GetVector());

    // Particle effect texts, one per reader case, and what the writer makes of the fullest.
    const char* const effects[] = {
        "",
        "ループ開始フレーム = 5 ループ終了フレーム = 9",
        "オブジェクト \"a\" = { }",
        "オブジェクト \"a\" = { 開始サイズ = 2, 0.5 アルファフェードイン時間 = 1000 テクスチャアニメ時間 = 100 "
        "Ｘ軸自転角度 = 10, 20 Ｙ軸公転距離 = 3, 4.5 姿勢タイプ = 1 方向タイプ = 任意平面 }",
        "オブジェクト \"b\" = { 種類 = カメラ振動 移動タイプ = ベジェ 生成位置タイプ = 球 "
        "位置リスト = { 0, 1, 2, 3, なし }, { 10, 4, 5, 6 } 位置 = { 20, 1, 1, 1, 球面線形, 7, 8 } "
        "サイズリスト = { 0, 1 }, { 5, 2, 線形 } Ｘサイズリスト = { 1, 1 } Ｙサイズリスト = { 2, 2, なし } "
        "回転リスト = { 0, 10, 20, 30, 球面線形 } アルファリスト = { 0, 0.5 } "
        "乗算カラーリスト = { 0, 0.5, 0.25, 1, 線形 } 加算カラーリスト = { 3, 1, 1, 1, なし } "
        "テクスチャ = \"spark\", \"x\" ブレンドタイプ = 標準 ポリゴン = \"p\" フレーム参照 = ターゲット[ 3 ] "
        "個数 = 4 子フレーム = 30 速度 = 1, 2 自由落下 = 1 質量 = 2 空気抵抗係数 = 0.1 方向 = 1, 0, 0 "
        "方向角度 = 15 ターゲット名 = \"t\" エミッタ連動タイプ = 2 ダメージ = 1, 2, 3 ソフトフォグエッジ = 0 "
        "カーブＸ距離 = 5 停止フレーム = 3 }",
        "オブジェクト \"c\" = { ブレンドタイプ = 乗算 }",
        "オブジェクト \"d\" = { 回転リスト = { 0, 1, 2, 3 } }",
    };
    int effectIndex = 0;
    for (const char* text : effects) {
        const std::string sj = Sjis(text);
        WriteText("particle_effect", "case" + std::to_string(effectIndex++) + ".3de", sj);
        sealengine::CParticleEffect effect("NoSuchFuzzFolder\\Effect", "Effect.3de");
        std::vector<std::uint8_t> saved;
        // A text the reader refuses yields no second file and is no failure, as some cases are
        // there to be refused. The index has moved on by now, so case4.3de comes back as
        // saved5.3de.
        if (effect.Read(sj.data(), sj.size()) && effect.Write(saved) && !saved.empty())
            Write("particle_effect", "saved" + std::to_string(effectIndex) + ".3de", saved);
    }

    using QDREntry = testsupport::CQDRWriter::Entry;
    const std::vector<QDREntry> entries = {
        QDREntry("Model\\Body.pol", Bytes(40, 'm'), 0), QDREntry("Tex.png", Bytes(12, 't'), 1),
        QDREntry(Sjis("テクスチャ\\ク.bmp"), Bytes(5, 'k'), 2), QDREntry("odd.bin", Bytes(3, 'o'), 3)};
    for (std::uint32_t version = 0; version <= 2; ++version) {
        std::vector<QDREntry> withLinks = entries;
        // Only version 2 gets a link. Its target differs from "Model\Body.pol" in case, so it is
        // found only by a comparison that ignores case.
        if (version == 2) {
            QDREntry link("Link.pol", {});
            link.link = "MODEL\\BODY.POL";
            withLinks.push_back(link);
        }
        testsupport::CQDRWriter::Layout layout;
        layout.version = version;
        // Version 1 stores the file bodies in reverse, so a reader cannot assume that they follow
        // the order of the entries.
        layout.bodiesReversed = version == 1;
        Write("qdr_archive", "v" + std::to_string(version) + ".red",
              testsupport::CQDRWriter::Write(withLinks, layout));
    }

    // A model of every POL version: a material with a child, an empty slot,
    // an object with all its tables, two bones.
    using POL = testsupport::CPOLWriter;
    for (std::uint32_t version = 0; version <= 5; ++version) {
        POL::Model model;
        model.version = version;
        model.materials = {
            POL::Material{"Mat", 1, {{"a.png", 1, 0.5f, 2.0f}}, {POL::Material{"Sub", 0, {}, {}, {}}}, {}}};
        POL::Object object;
        object.name = "Body";
        // Each vertex lists bone numbers with weights that add up to 1, as in 0.25 + 0.75. Numbers
        // 10 and 11 are those of the two bones below.
        object.vertices = {
            {1, 5, 0, {{10, 0.25f}, {11, 0.75f}}, {}}, {2, 4, 0, {{11, 1}}, {}}, {3, 6, 0, {{10, 1}}, {}}};
        object.uvs[0] = {{0, 0.5f}, {1, 0.5f}, {0.5f, 1}};
        if (version >= 1)
            object.uvs[1] = {{0.25f, 0.25f}};
        // The tables follow the version: the second UV set from 1 on, packed colours and alphas
        // from 2, the third UV set and the extras from 3. A new table has to be tied to its
        // version in the same way.
        if (version >= 3) {
            object.uvs[2] = {{0.75f, 0.75f}};
            object.extras = {7, 9};
        }
        if (version >= 2) {
            object.colours = {0x11223344u, 0x55667788u};
            object.alphas = {0x80};
        } else {
            // Versions 0 and 1 have their colours as three floats, and the object carries a
            // trailing object of its own.
            object.floatColours = {{1, 0.5f, 0}};
            object.trailingObjects = {POL::Object{}};
        }
        POL::Face face;
        // The UV indexes run on across the sets. Set 0 has entries 0 to 2, so 3 is the single
        // entry of set 1 and 4 that of set 2.
        face.uv[0] = {0, 1, 2};
        face.uv[1] = {3, 3, 3};
        face.uv[2] = {4, 4, 4};
        face.extra = {1, 0, 1};
        object.faces = {face, face};
        POL::Object empty;
        // This marker makes the slot an empty one. It stands first, so "Body" is at slot 1 and a
        // reader that skips empty slots without counting them would be one off.
        empty.marker = 0xFFFFFFFFu;
        model.objects = {empty, object};
        // The parent is given by bone number, not by position: "arm" names 10, which is "root",
        // and -1 means no parent.
        model.bones = {{"root", 10, -1, {1, 2, 3}, {1, 0, 0, 0}}, {"arm", 11, 10, {0, 1, 0}, {1, 0, 0, 0}}};
        Write("pol", "v" + std::to_string(version) + ".pol", POL::Write(model));
    }
    WriteText("prp", "mesh.opr", "Mesh = \"Body\"\nDrawShadow = false\nSpecularColor = (1, 0.5, 0)\n");
    WriteText("prp", "part.opr",
              "MeshPart = \"Bo\" UVScroll = (0, 1) BlendMode = Add Edge = (1,2,3) // c\n; c\n");
    WriteText(
        "prp", "keys.opr",
        "ZWrite = true SkyDome = true HeightDetection = false MeshCombinable = false ParallaxScale = 0.2 "
        "ReliefScale = 1 SpecularPower = 3 Unknown = 1");

    // Built models: a walled floor in a "collision" mesh with a raised
    // triangle, and a skinned "(both)" object under a material with a child.
    {
        POL::Model model;
        model.materials = {POL::Material{"Mat", 1, {}, {POL::Material{"Sub", 0, {}, {}, {}}}, {}}};
        model.bones = {{"Hips(Root)", 1, -1, {0, 10, 0}, {1, 0, 0, 0}}, {"Leg", 2, 1, {0, 5, 0}, {1, 0, 0, 0}}};
        POL::Object ground;
        ground.name = "collision";
        ground.uvs[0] = {{0.5f, -0.5f}};
        // Three squares of side 40 in a row, starting at x = 0, 40 and 80. The third lies at
        // height 20, the others at 0.
        for (int i = 0; i < 3; ++i) {
            const float x = 40.0f * i;
            // Taken before the four corners are added, so it is the index of the first of them: 0,
            // 4 and 8.
            const int base = static_cast<int>(ground.vertices.size());
            for (const auto& p : {std::array<float, 2>{x, 0}, {x + 40, 0}, {x + 40, 40}, {x, 40}})
                ground.vertices.push_back({p[0], i == 2 ? 20.0f : 0.0f, p[1], {{1, 1}}, {}});
            POL::Face face;
            // The square is cut along the diagonal from its first to its third corner. For the
            // second square that gives the triangles 4, 5, 6 and 4, 6, 7, both turning the same
            // way.
            face.vertex = {base, base + 1, base + 2};
            ground.faces.push_back(face);
            face.vertex = {base, base + 2, base + 3};
            ground.faces.push_back(face);
        }
        POL::Object cloth;
        cloth.name = "Cloth(both)";
        // The first vertex hangs half on each bone and the other two on one bone each, so the skin
        // has a blended and a rigid case.
        cloth.vertices = {{0, 0, 0, {{1, 0.5f}, {2, 0.5f}}, {}}, {10, 0, 0, {{2, 1}}, {}}, {0, 10, 0, {{1, 1}}, {}}};
        cloth.uvs[0] = {{0.25f, -0.75f}, {0.75f, -0.75f}, {0.25f, -0.25f}};
        POL::Face face;
        face.uv[0] = {0, 1, 2};
        face.normal = {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
        face.normalGroup = 1;
        cloth.faces = {face};
        model.objects = {ground, cloth};
        Write("pol_model", "room.pol", POL::Write(model));
    }
}

// The kept-data files as the libraries write them: CommonSystemData with a
// value of each type and an empty one, a register with both sets, read marks
// of 9 messages, and a value file of each tag.
void MakeKeptDataSeeds() {
    // The main system has to be registered before the libraries below save their files.
    fuzzsupport::RegisterKeptDataMainSystem();
    // Two spellings of one folder. The libraries write through this one with backslashes, and copy
    // reads the same files back through the host path.
    const std::string folder = fuzzsupport::ScratchFolder() + "\\";
    const std::string host = fuzzsupport::ScratchHostFolder() + "/";
    auto copy = [&](const std::string& harness, const std::string& file, const std::string& name) {
        std::string text;
        if (!ReadHostFile(host + file, text))
            Fail("kept data seed " + file);
        Write(harness, name, Bytes(text.begin(), text.end()));
    };
    for (int filled = 0; filled < 2; ++filled) {
        commonsystemdata::Create();
        commonsystemdata::CCommonSystemData* csd = commonsystemdata::GetCommonSystemData();
        csd->SetFileName(folder + "seed.csd");
        if (filled) {
            // One value is reused for the four entries. m_type says which member counts, and what
            // earlier entries left in the others stays behind.
            commonsystemdata::CProperty value;
            value.m_type = commonsystemdata::CProperty::kInt;
            value.m_int = -5;
            csd->Set("count", value);
            value.m_type = commonsystemdata::CProperty::kFloat;
            value.m_float = 0.5f;
            csd->Set("rate", value);
            value.m_type = commonsystemdata::CProperty::kString;
            value.m_string = "name";
            csd->Set("player", value);
            value.m_type = commonsystemdata::CProperty::kFlag;
            value.m_flag = true;
            csd->Set("seen", value);
        }
        if (!csd->Save())
            Fail("CommonSystemData seed");
        copy("common_system_data", "seed.csd", "csd" + std::to_string(filled) + ".csd");
    }
    commonsystemdata::Destroy();

    passregister::CPassRegister reg;
    reg.m_fileName = "seed.psr";
    // Set by hand, since the register was filled here and not read from a file.
    reg.m_loaded = true;
    reg.m_numbers = {-3, 7, 100};
    reg.m_texts = {"a", "route"};
    if (!reg.Save())
        Fail("PassRegister seed");
    // This register got a bare file name and its file lies under SaveData, unlike the other
    // libraries, which are given a full path.
    copy("pass_register", "SaveData/seed.psr", "register.psr");

    {
        msgskip::CMsgSkip skip;
        // Nine messages are numbered 0 to 8. The marks 7 and 8 are the last two and lie on either
        // side of a multiple of eight.
        skip.Init(9, folder + "seed.msk");
        skip.SetRead(7);
        skip.SetRead(8);
        if (!skip.Save())
            Fail("MsgSkip seed");
    }
    copy("msg_skip", "seed.msk", "MsgSkip.msk");

    {
        vsfile::CVSFile file;
        file.OpenWrite(folder + "seed.vsf");
        file.WriteBool(1);
        file.WriteInt(-2);
        file.WriteFloat(1.5f);
        file.WriteString("abc");
        // The file has to be closed before it is copied, so that the values written above are all
        // on disk.
        if (!file.Close())
            Fail("VSFile seed");
    }
    copy("vs_file", "seed.vsf", "values.vsf");
}

// Returns 2 for a wrong number of arguments, 1 if a seed failed and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-seeds OUTPUT_FOLDER SAMPLE_SOURCE.vxa SAMPLE_SETTINGS.ini\n");
        return 2;
    }
    // Made absolute before anything else runs, so a relative argument means the folder the program
    // was started in.
    g_output = std::filesystem::absolute(argv[1]);
    fuzzsupport::Init();
    std::filesystem::create_directories(g_output);
    MakeScriptSeeds(argv[2]);
    MakeDebugSeeds();
    MakeSaveSeeds();
    MakeArchiveSeeds();
    MakeXXISeeds();
    MakeEXSeeds();
    MakeIniSeeds(argv[3]);
    MakeSaveStateSeeds();
    // These makers know nothing of the output folder. They get Write as a callback, which adds the
    // folder and records failures for the exit code.
    imageseeds::MakeImageSeeds(Write);
    MakeShaderArchiveSeeds();
    MakeSoundSeeds();
    MakeFontPackSeeds();
    MakeActivitySeeds();
    MakeWidgetSeeds();
    MakeTextBoxSeeds();
    MakeListWidgetSeeds();
    MakeMultiLineLayoutSeeds();
    MakeEngineStateSeeds();
    libraryseeds::MakeLibrarySeeds(Write);
    MakeFlatSeeds();
    MakeFlatEmitterSeeds();
    MakeEngine3DSeeds();
    Write("window_pos", "default.sav", crayfish::WriteWindowPos({0, 0, 640, 480}));
    Write("window_pos", "placed.sav", crayfish::WriteWindowPos({100, 50, 600, 450}));
    MakeKeptDataSeeds();
    skeletonseeds::MakeSkeletonSeeds(Write);
    shaderseeds::MakeShaderSeeds(Write);
    scenestateseeds::MakeSceneStateSeeds(Write);
    return g_failed ? 1 : 0;
}
