/*
 * Checks how the start-up settings file is read: a test writes files into a temporary folder,
 * loads them, and compares the getters and the message boxes that were recorded. Settings are
 * stored as they are read, so a failed load keeps the earlier entries, and a later load on the
 * same object builds on what is there. Tests that depend on a clean state therefore make a new
 * CIniFile. Items of LoadDLL that end in "inc" or "inn" are read as further settings files at that
 * point, and much of the code covers their order, their failures and their cycles.
 */
#include "main_system/ini_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "platform/dialog/box_recorder.h"
#include "testing/temp_folder.h"

namespace {

using Strings = std::vector<std::string>;

// One settings object and one box recorder serve a whole test, so both carry their state from one
// Load to the next within it.
class IniFileTest : public testing::Test {
protected:
    // Writes "VeltoStart.ini" and loads it.
    bool Load(const std::string& text) {
        // The name is the same on each call, so a second Load in a test replaces the first file.
        m_folder.Write("VeltoStart.ini", text);
        return m_ini.Load(Path());
    }
    // Nothing is put between folder and name, so System() has to end with its own separator.
    std::string Path(const std::string& name = "VeltoStart.ini") const { return m_folder.System() + name; }

    // The expected texts come in three kinds: the file could not be read, its tokens could not be
    // parsed, or a known key had an unsuitable value. The path in them is the file at fault, which
    // may be an include.
    std::string ReadFailed(const std::string& path) const {
        return "【 " + path + " 】の読み込みに失敗しました";
    }
    std::string ParseFailed(const std::string& path) const {
        return "【 " + path + " 】の解析に失敗しました";
    }
    std::string EntryError(const std::string& path) const { return "【 " + path + " 】解析エラー"; }
    std::string Unknown(const std::string& token) const {
        return "ＩＮＩファイルに解析不能な記号【 " + token + " 】が見つかりました";
    }

    Strings Boxes() const { return m_boxes.RecordedTexts(); }

    testsupport::TempFolder m_folder;
    platform::dialog::CBoxRecorder m_boxes;
    startup::CIniFile m_ini;
};

// Holds after a file that names nothing as well as after one that could not be read, as neither
// changes a setting.
void ExpectDefaults(startup::CIniFile& ini) {
    EXPECT_EQ(ini.GetVersion(), 1);
    EXPECT_STREQ(ini.GetGameName(), "");
    EXPECT_STREQ(ini.GetRegName(), "");
    EXPECT_STREQ(ini.GetCodeName(), "code.jab");
    EXPECT_EQ(ini.GetBootName(), "Kolm0Mutex");
    EXPECT_STREQ(ini.GetDLLFolder(), "DLL");
    EXPECT_EQ(ini.GetLoadDLL(0), nullptr);
    EXPECT_TRUE(ini.GetVolumeInfoList().empty());
    EXPECT_STREQ(ini.GetSaveFolder(), "SaveData");
    EXPECT_FALSE(ini.GetUseJoypad());
    EXPECT_EQ(ini.GetDefaultVolumeRate(), 100);
    EXPECT_EQ(ini.GetViewWidth(), 0);
    EXPECT_EQ(ini.GetViewHeight(), 0);
}

TEST_F(IniFileTest, FullSampleWithIncludes) {
    // The items of this include have to land between "first.dll" and "last.so" of the outer file.
    m_folder.Write("sub/Plugins.inc",
                   "LoadDLL = { \"inner.dll\", \"deeper.INC\" }\nRegName = \"FromInclude\"\n");
    // The outer include names this file as just "deeper.INC", although it lies in sub, so names
    // are resolved against the folder of the file that contains them.
    m_folder.Write("sub/deeper.INC", "LoadDLL = {\"deepest.dll\"}");
    // The sample mixes both comment styles, several entries on one line, volume indexes out of
    // order and an absent "inn" file. None of these may raise a box. MainVM and MsgSkipName are
    // accepted keys too, unlike an unknown word, which would be reported.
    const std::string text = common::SJ(
        "; start-up settings\n"
        "IniFileVersion = 3\n"
        "GameName = \"テスト；ゲーム\" ; a comment after the quote\n"
        "RegName = \"Early\"\n"
        "CodeName = \"game\\main.jab\"\n"
        "BootName = \"TestMutex\"\n"
        "// the folder of the plug-ins\n"
        "DLL = \"Plugins\"\n"
        "LoadDLL = { \"first.dll\", \"sub\\Plugins.inc\", \"missing.inn\", \"last.so\" }\n"
        "LoadDLL = { \"appended.dll\" }\n"
        "VolumeValancer[0] = \"BGM\", 80\n"
        "VolumeValancer[2] = \"Voice\"\n"
        "VolumeValancer[1] = \"SE\", 150\n"
        "SaveFolder = \"Saves\"\n"
        "UseJoypad = true\n"
        "DefaultVolumeRate = 70\n"
        "MainVM = \"ignored\" MsgSkipName = \"ignored\" ShowSoundSettingMenu = true\n"
        "ViewWidth = 800 ViewHeight = 600 MainSurfaceBpp = 32\n");
    ASSERT_TRUE(Load(text));
    EXPECT_TRUE(Boxes().empty());

    EXPECT_EQ(m_ini.GetVersion(), 3);
    EXPECT_STREQ(m_ini.GetGameName(), common::SJ("テスト；ゲーム").c_str());
    // The include file stands in place of its item: its RegName comes after "Early".
    EXPECT_STREQ(m_ini.GetRegName(), "FromInclude");
    // A backslash in a quoted value is an ordinary character, not the start of an escape.
    EXPECT_STREQ(m_ini.GetCodeName(), "game\\main.jab");
    EXPECT_EQ(m_ini.GetBootName(), "TestMutex");
    EXPECT_STREQ(m_ini.GetDLLFolder(), "Plugins");
    // "first.dll" comes first, Plugins.inc then gives "inner.dll" and, through its own include,
    // "deepest.dll". The absent "missing.inn" adds nothing, "last.so" follows, and the second
    // LoadDLL entry appends instead of replacing.
    EXPECT_EQ(m_ini.GetLoadDLLList(),
              (Strings{"first.dll", "inner.dll", "deepest.dll", "last.so", "appended.dll"}));
    EXPECT_STREQ(m_ini.GetLoadDLL(4), "appended.dll");
    // Five items make 0 to 4 the valid indexes. Null on either side of that range lets a caller
    // loop until null.
    EXPECT_EQ(m_ini.GetLoadDLL(5), nullptr);
    EXPECT_EQ(m_ini.GetLoadDLL(-1), nullptr);
    const auto& volumes = m_ini.GetVolumeInfoList();
    // The list is ordered by the index in brackets, not by the place in the file: SE, written
    // last, is at 1.
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].GetName(), "BGM");
    EXPECT_EQ(volumes[0].GetValue(), 80);
    EXPECT_EQ(volumes[1].GetName(), "SE");
    EXPECT_EQ(volumes[1].GetValue(), 150);
    EXPECT_EQ(volumes[2].GetName(), "Voice");
    // The value -1 marks an entry written without a number.
    EXPECT_EQ(volumes[2].GetValue(), -1);
    EXPECT_STREQ(m_ini.GetSaveFolder(), "Saves");
    EXPECT_TRUE(m_ini.GetUseJoypad());
    EXPECT_EQ(m_ini.GetDefaultVolumeRate(), 70);
    EXPECT_EQ(m_ini.GetViewWidth(), 800);
    EXPECT_EQ(m_ini.GetViewHeight(), 600);

    // Both interface ids reach every operation of the one object.
    IKolm0Ini* asIni = &m_ini;
    EXPECT_STREQ(asIni->GetSaveFolder(), "Saves");
}

TEST_F(IniFileTest, FileNamingNothingKeepsDefaults) {
    for (const char* text : {"", "; only a comment\n// and another", " \r\n\t "}) {
        // A new object for each text keeps one pass from hiding a change made by another.
        startup::CIniFile ini;
        m_folder.Write("VeltoStart.ini", text);
        EXPECT_TRUE(ini.Load(Path()));
        ExpectDefaults(ini);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(IniFileTest, MissingFile) {
    EXPECT_FALSE(m_ini.Load(Path("nothing.ini")));
    EXPECT_EQ(Boxes(), Strings{ReadFailed(Path("nothing.ini"))});
    ExpectDefaults(m_ini);
}

// One entry per case; result, boxes and the effect on the settings.
struct EntryCase {
    // The name also becomes the test's suffix in GoogleTest, so it has to be unique and made of
    // letters, digits or underscores.
    const char* name;
    std::string text;
    bool ok;
    // kParse expects the parse message for the file, and kEntry the message for a bad entry.
    enum Box { kNone, kParse, kEntry } box;
};

// WithParamInterface adds GetParam without a second testing::Test base, which the fixture already
// has.
class IniFileEntryTest : public IniFileTest, public testing::WithParamInterface<EntryCase> {};

TEST_P(IniFileEntryTest, Result) {
    const EntryCase& c = GetParam();
    EXPECT_EQ(Load(c.text), c.ok);
    // Comparing whole lists also checks the count: a failure shows exactly one box, a success
    // none.
    Strings expected;
    if (c.box == EntryCase::kParse)
        expected.push_back(ParseFailed(Path()));
    if (c.box == EntryCase::kEntry)
        expected.push_back(EntryError(Path()));
    EXPECT_EQ(Boxes(), expected);
}

// A key with a bad value gives the entry message. A token that cannot be read where a key is
// expected gives the parse message: "CodeName = code.jab" stores "code" and then stumbles over the
// period. A bad token inside a LoadDLL list also counts as a parse failure. The long cases sit on
// the limits: a quoted text of 16384 characters and a key of 1024 are refused. A list cut off by
// the end of the file is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileEntryTest,
    testing::Values(
        EntryCase{"ByteOrderMark", "\xEF\xBB\xBFGameName = \"x\"", false, EntryCase::kParse},
        EntryCase{"UnquotedFileName", "CodeName = code.jab", false, EntryCase::kParse},
        EntryCase{"UnderscoreKey", "_GameName = \"x\"", false, EntryCase::kParse},
        EntryCase{"MissingEquals", "GameName \"x\"", false, EntryCase::kEntry},
        EntryCase{"MissingValue", "GameName =", false, EntryCase::kEntry},
        EntryCase{"LexicalErrorInValue", "GameName = .", false, EntryCase::kEntry},
        EntryCase{"WordForInteger", "DefaultVolumeRate = abc", false, EntryCase::kEntry},
        EntryCase{"IgnoredIntegerKeyChecked", "ViewWidth = \"wide\"", false, EntryCase::kEntry},
        EntryCase{"VolumeWithoutBracket", "VolumeValancer 0 = \"a\"", false, EntryCase::kEntry},
        EntryCase{"VolumeWordIndex", "VolumeValancer[a] = \"a\"", false, EntryCase::kEntry},
        EntryCase{"VolumeCommaWithoutValue", "VolumeValancer[0] = \"a\", x", false, EntryCase::kEntry},
        EntryCase{"VolumeHugeIndex", "VolumeValancer[2000000000] = \"a\"", false, EntryCase::kEntry},
        EntryCase{"LoadDLLWithoutBrace", "LoadDLL = \"a.dll\"", false, EntryCase::kEntry},
        EntryCase{"LoadDLLLexicalError", "LoadDLL = { \"a.dll\", . }", false, EntryCase::kParse},
        EntryCase{"LongQuotedToken", "GameName = \"" + std::string(16384, 'n') + "\"", false,
                  EntryCase::kEntry},
        EntryCase{"LongKey", std::string(1024, 'K') + " = 1", false, EntryCase::kParse},
        EntryCase{"QuotedNumberAccepted", "DefaultVolumeRate = \"35\"", true, EntryCase::kNone},
        EntryCase{"CutOffListKeepsItems", "LoadDLL = { \"a.dll\", \"b.dll\"", true, EntryCase::kNone}),
    [](const testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

TEST_F(IniFileTest, ValuesAsTheTableSays) {
    ASSERT_TRUE(Load("CodeName = \"x\" DefaultVolumeRate = 12.7 UseJoypad = TRUE"));
    // The fraction is dropped, not rounded: 12.7 gives 12.
    EXPECT_EQ(m_ini.GetDefaultVolumeRate(), 12);
    // The word is compared with its case, so TRUE does not switch the joypad on.
    EXPECT_FALSE(m_ini.GetUseJoypad());
    ASSERT_TRUE(Load("UseJoypad = true UseJoypad = 1 GameName = \"a;b\";c\n"));
    // The later entry wins, and "1" does not count as true, so it turns the earlier true off
    // again.
    EXPECT_FALSE(m_ini.GetUseJoypad());
    // The semicolon inside the quotes belongs to the value, while the one after them starts a
    // comment that hides the c.
    EXPECT_STREQ(m_ini.GetGameName(), "a;b");
    // A text value takes any token, even punctuation.
    ASSERT_TRUE(Load("RegName = ,"));
    EXPECT_STREQ(m_ini.GetRegName(), ",");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(IniFileTest, FailedLoadKeepsWhatWasRead) {
    // Entries take effect one by one and are not rolled back, so the name read before the failure
    // stays.
    EXPECT_FALSE(Load("GameName = \"kept\"\nCodeName = code.jab\nBootName = \"never\""));
    EXPECT_STREQ(m_ini.GetGameName(), "kept");
    // The word before the period was taken as the value.
    EXPECT_STREQ(m_ini.GetCodeName(), "code");
    // Reading stopped at the period, so the entry after it was not reached and the default
    // remains.
    EXPECT_EQ(m_ini.GetBootName(), "Kolm0Mutex");
}

TEST_F(IniFileTest, VolumeValancerEntries) {
    ASSERT_TRUE(Load("VolumeValancer[3] = \"Four\""));
    auto volumes = m_ini.GetVolumeInfoList();
    // Index 3 alone stretches the list to four, and the gaps 0 to 2 are filled with empty names
    // and -1.
    ASSERT_EQ(volumes.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(volumes[i].GetName(), "");
        EXPECT_EQ(volumes[i].GetValue(), -1);
    }
    EXPECT_EQ(volumes[3].GetName(), "Four");
    EXPECT_EQ(volumes[3].GetValue(), -1);

    // Without the comma the next token starts the next entry.
    ASSERT_TRUE(Load("VolumeValancer[0] = \"One\", 80 VolumeValancer[-1] = \"None\" DefaultVolumeRate = 5"));
    // The earlier copy does not follow the second load, so the list is fetched again. Its size is
    // still four: the load replaced entry 0, kept the rest, and passed over index -1 without
    // adding anything.
    volumes = m_ini.GetVolumeInfoList();
    ASSERT_EQ(volumes.size(), 4u);
    EXPECT_EQ(volumes[0].GetName(), "One");
    EXPECT_EQ(volumes[0].GetValue(), 80);
    // This entry follows the one with the negative index, so its value shows that reading went on.
    EXPECT_EQ(m_ini.GetDefaultVolumeRate(), 5);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(IniFileTest, LoadDLLLists) {
    // An empty list and a comma before the closing brace are both accepted, and the three entries
    // add up to one list.
    ASSERT_TRUE(Load("LoadDLL = { } LoadDLL = { \"one.dll\", } LoadDLL = {\"two.dll\",\"three.dll\"}"));
    EXPECT_EQ(m_ini.GetLoadDLLList(), (Strings{"one.dll", "two.dll", "three.dll"}));
    EXPECT_TRUE(Boxes().empty());

    // A new object keeps the three names loaded above out of the expected list.
    startup::CIniFile ini;
    m_folder.Write("VeltoStart.ini", "LoadDLL = { \"a.dll\" \"b.dll\" }");
    EXPECT_FALSE(ini.Load(Path()));
    // The message names the item after which the comma is absent, and that item is kept although
    // the load fails.
    EXPECT_EQ(Boxes(), Strings{"ＩＮＩファイル【 " + Path() + " 】\n【 a.dll 】の後に【 , 】がありません"});
    EXPECT_EQ(ini.GetLoadDLLList(), Strings{"a.dll"});
}

TEST_F(IniFileTest, UnknownTokensAreReportedAndSkipped) {
    ASSERT_TRUE(Load("Foo = 3\nGameName = \"after\"\n\"quoted\""));
    // Unknown tokens are reported one at a time, so "Foo = 3" gives three boxes. A quoted token is
    // shown without its quotes. The load still succeeds, and the known key in between is read as
    // usual.
    EXPECT_EQ(Boxes(), (Strings{Unknown("Foo"), Unknown("="), Unknown("3"), Unknown("quoted")}));
    EXPECT_STREQ(m_ini.GetGameName(), "after");

    // Keys compare case-sensitively.
    m_boxes.ClearRecorded();
    ASSERT_TRUE(Load("gamename"));
    EXPECT_EQ(Boxes(), Strings{Unknown("gamename")});

    // The longest key that may be reported.
    m_boxes.ClearRecorded();
    ASSERT_TRUE(Load(std::string(1023, 'K')));
    // With 1023 characters the word is still read and reported; the table above has the same word
    // at 1024 failing the load.
    EXPECT_EQ(Boxes(), Strings{Unknown(std::string(1023, 'K'))});
}

TEST_F(IniFileTest, IncludeFiles) {
    // "inc" ignores case; a missing "inn" is skipped without a message.
    m_folder.Write("Extra.INC", "GameName = \"included\"");
    // An "inn" file that exists is read just like an "inc" file.
    m_folder.Write("Present.inn", "BootName = \"optional\"");
    ASSERT_TRUE(Load("LoadDLL = { \"Extra.INC\", \"Absent.inn\", \"Present.inn\" }"));
    EXPECT_STREQ(m_ini.GetGameName(), "included");
    EXPECT_EQ(m_ini.GetBootName(), "optional");
    // Names of include files do not enter the list themselves, whether the file was found or not.
    EXPECT_TRUE(m_ini.GetLoadDLLList().empty());
    EXPECT_TRUE(Boxes().empty());

    // A failing include shows its own message and stops the outer file at once.
    m_folder.Write("Broken.inc", "GameName = \"broken\" CodeName = x.y");
    EXPECT_FALSE(Load("LoadDLL = { \"Broken.inc\", \"after.dll\" } RegName = \"never\""));
    // Only the include reports the failure; the outer file fails too but adds no box of its own.
    EXPECT_EQ(Boxes(), Strings{ParseFailed(Path("Broken.inc"))});
    // The include writes into the same settings, so what it read before failing stays, while the
    // outer RegName is not reached.
    EXPECT_STREQ(m_ini.GetGameName(), "broken");
    EXPECT_STREQ(m_ini.GetRegName(), "");

    // A missing "inc" is a read failure.
    m_boxes.ClearRecorded();
    EXPECT_FALSE(Load("LoadDLL = { \"Gone.inc\" }"));
    EXPECT_EQ(Boxes(), Strings{ReadFailed(Path("Gone.inc"))});
}

TEST_F(IniFileTest, IncludeCyclesFail) {
    struct Case {
        const char* start;
        std::string closing;  // the path refused
    };
    m_folder.Write("a.inc", "GameName = \"a\" LoadDLL = { \"b.inc\" }");
    // The name differs from "a.inc" in case alone, so the cycle is found only if paths are
    // compared without regard to case. The message shows the path as spelt here.
    m_folder.Write("b.inc", "LoadDLL = { \"A.INC\" }");
    // Absence is forgiven for an "inn" file, but a cycle through one is still a failure.
    m_folder.Write("self.inn", "LoadDLL = { \"self.inn\" }");
    m_folder.Write("root.inc", "LoadDLL = { \"empty.inc\" }");
    m_folder.Write("empty.inc", "");
    // A cycle spelt with ever longer paths ends at the nesting limit.
    m_folder.Write("sub/grow.inc", "LoadDLL = { \"..\\sub\\grow.inc\" }");
    for (const Case& c : {Case{"a.inc", Path("A.INC")}, Case{"self.inn", Path("self.inn")}}) {
        m_boxes.ClearRecorded();
        startup::CIniFile ini;
        m_folder.Write("VeltoStart.ini", std::string("LoadDLL = { \"") + c.start + "\" }");
        EXPECT_FALSE(ini.Load(Path())) << c.start;
        EXPECT_EQ(Boxes(), Strings{ParseFailed(c.closing)}) << c.start;
    }

    m_boxes.ClearRecorded();
    startup::CIniFile ini;
    m_folder.Write("VeltoStart.ini", "LoadDLL = { \"sub\\grow.inc\" }");
    // Each level puts another "..\sub\" into the path, so no two paths are equal as text and the
    // comparison cannot find this cycle.
    EXPECT_FALSE(ini.Load(Path()));
    ASSERT_EQ(Boxes().size(), 1u);
    // The full path depends on the depth reached, so only its beginning is compared: rfind with
    // position 0 matches nowhere but at the start.
    EXPECT_EQ(Boxes()[0].rfind("【 " + Path("sub\\"), 0), 0u);

    // Loading the same file twice in a row is no cycle.
    m_boxes.ClearRecorded();
    m_folder.Write("VeltoStart.ini", "LoadDLL = { \"root.inc\" }");
    EXPECT_TRUE(ini.Load(Path()));
    // The second load on the same object succeeds only if files already read are no longer counted
    // as open. The failed load before these two must not leave any behind either.
    EXPECT_TRUE(ini.Load(Path()));
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
