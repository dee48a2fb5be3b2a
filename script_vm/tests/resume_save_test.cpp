/*
 * Saves a running script machine to memory slots and files, loads it back, and checks that
 * execution goes on from the save as if what followed had not happened. A save captures the
 * machine before its own result and ok variable are written, so a resumed run finds 0 where the
 * first run found 1. The fixtures assemble and run small scripts, and the tests compare snapshots,
 * payload bytes, globals and recorded boxes. Later groups load older layouts and damaged saves,
 * and the last test does the round trip in a separate runner process.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>

#include "script_vm/dialogs/vm_error_dialog.h"
#include "saves_test_support.h"
#include "script_vm/storage/read_file.h"
#include "script_vm/saves/resume.h"
#include "script_vm/storage/resume_manager.h"
#include "script_vm/saves/resume_save.h"
#include "script_vm/storage/write_file.h"

namespace resumesavetest {
namespace {

using savetest::SaveFixture;
using savetest::Snapshot;

// A method of the global pair saves; main allocates a 2 x 3 grid first, and
// after the save changes a global and loads the save again. The resumed run
// comes back from the method with 0 and shows a box.
const char* kResumeScript = R"(
.struct Pair
.member int a
.member string label
.endstruct
.global int counter
.global int ok
.global int resumed
.global string title
.global struct:Pair pair
.global array@int/2 grid
.global array@string names
.global delegate notify
.gset title "before"

.function int Pair@Save
    S_PUSH "key"
    S_PUSH "NAME"
    PUSHGLOBALPAGE
    PUSH gl:ok
    CALLSYS 8
saved:
    RETURN

.function void main
    .local string note
    PUSHGLOBALPAGE
    PUSH gl:grid
    PUSH 2
    PUSH 3
    PUSH 2
    A_ALLOC
    SH_GLOBALREF gl:grid
    PUSH 1
    REF
    PUSH 2
    PUSH 42
    ASSIGN
    POP
    SH_GLOBAL_ASSIGN_IMM gl:counter 1
    SH_GLOBALREF gl:pair
    CALLMETHOD fn:Pair@Save
    IFZ resumed
    SH_GLOBAL_ASSIGN_IMM gl:counter 99
    SH_GLOBALREF gl:title
    S_PUSH "after"
    S_ASSIGN
    S_POP
    S_PUSH "key"
    S_PUSH "NAME"
load:
    CALLSYS 9
    SH_GLOBAL_ASSIGN_IMM gl:counter -1
    JUMP end
resumed:
    SH_GLOBAL_ASSIGN_IMM gl:resumed 1
    S_PUSH "再開しました"
    CALLSYS 7
    S_POP
end:
    PUSH 0
    CALLSYS 0
.main main
)";

// Slot numbers in the global page, so the order must be that of the .global lines in
// kResumeScript.
enum Globals { kCounter, kOk, kResumed, kTitle, kPair, kGrid, kNames, kNotify };

// The script saving under one name and loading under another (the same by default).
std::string ResumeScript(const std::string& name, std::string loadName = "") {
    if (loadName.empty())
        loadName = name;
    std::string source = kResumeScript;
    // The first NAME is in the saving method, the second in main before the load. The second
    // search runs over the text already changed, so a save name must not contain NAME itself.
    std::size_t at = source.find("NAME");
    source.replace(at, 4, name);
    at = source.find("NAME");
    source.replace(at, 4, loadName);
    return source;
}

// The saved ok variable is written after the capture: a snapshot taken right
// after the save differs from the resumed state only in it and in the result.
void AsIfCaptured(savetest::MachineSnapshot& shot, std::int32_t okValue) {
    // The save left 1 on top of the operand stack where a load leaves 0.
    shot.operands.back() = 0;
    // A page is held as one int per byte, with a head before its block. Entry 10 serves as the
    // block's length and the block comes last, so size minus length is where slot 0 begins.
    std::vector<std::int32_t>& global = shot.pages[static_cast<std::size_t>(shot.globalPage)];
    const std::size_t bytes = global.size() - static_cast<std::size_t>(global[10]);
    // Writes the slot low byte first. ok is slot 1, so its bytes are block offsets 4 to 7, and a
    // value of 258 would become 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        global[bytes + 4 * kOk + i] = (okValue >> (8 * i)) & 0xFF;
}

std::vector<std::uint8_t> SlotPayload(kolm3vm::CJaffaVM& vm, const std::string& name) {
    kolm3vm::CReadFile in;
    EXPECT_TRUE(vm.GetResumeManager().ReadFile("", name, in, true));
    // The bytes are copied out because the block belongs to the reader, which goes away on return.
    const std::uint8_t* data = in.GetBlock().GetData();
    return std::vector<std::uint8_t>(data, data + in.GetSize());
}

class ResumeSave : public SaveFixture {
protected:
    // An EXPECT does not end the test, so after a failed read the caller goes on with 0.
    std::int32_t Slot(std::int32_t page, std::int32_t slot) {
        std::int32_t value = 0;
        EXPECT_TRUE(m_vm->GetPageManager().GetSlot(page, slot, value));
        return value;
    }
    // A file that cannot be opened gives an empty vector and no failure.
    std::vector<std::uint8_t> ReadHost(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
    }
};

TEST_F(ResumeSave, LoadContinuesAfterTheSaveWithTheWholeStateRestored) {
    ASSERT_TRUE(StartWithLabels(ResumeScript("<memory>slot")));
    // First arrival at the label: the save has just returned 1 and written ok.
    ASSERT_TRUE(RunTo("saved"));
    EXPECT_EQ(Top(), 1);
    EXPECT_EQ(Global(kOk), 1);
    // Taken before main changes counter and title, so this is the state the load has to bring
    // back.
    savetest::MachineSnapshot atSave = Snapshot(*m_vm);
    const std::vector<std::uint8_t> payload = SlotPayload(*m_vm, "<memory>slot");

    ASSERT_TRUE(RunTo("saved"));  // the load came back here
    EXPECT_EQ(Top(), 0);
    // main had set counter to 99 and title to "after" before the load, so the values seen here can
    // only come from the save.
    EXPECT_EQ(Global(kCounter), 1);
    EXPECT_EQ(Global(kOk), 0);
    EXPECT_EQ(Text(Global(kTitle)), "before");
    AsIfCaptured(atSave, 0);
    EXPECT_TRUE(atSave == Snapshot(*m_vm)) << "page numbers, counts, serials, stacks and bytes";
    // If fewer pages are live than the table has entries, the list of free numbers must have come
    // back too, or the holes would be unknown to the manager.
    EXPECT_FALSE(m_vm->GetPageManager().GetFreeNumbers().empty() &&
                 m_vm->GetPageManager().GetPageCount() < m_vm->GetPageManager().GetTableSize());

    // A second save of the loaded state is the same payload.
    std::int32_t result = 0;
    // The payload was captured before the save's result was pushed, so the 0 is taken off while
    // the second payload is built, then put back for the IFZ that follows.
    ASSERT_TRUE(m_vm->GetStack().Pop(result));
    kolm3vm::CWriteFile again;
    ASSERT_TRUE(kolm3vm::BuildResumePayload(*m_vm, "key", {}, again));
    ASSERT_TRUE(m_vm->GetStack().Push(result));
    EXPECT_EQ(std::vector<std::uint8_t>(again.GetData(), again.GetData() + again.GetPosition()), payload);

    // With 0 on the stack main takes the resumed branch, which neither saves nor loads again and
    // leaves counter at 1.
    m_vm->Run();
    EXPECT_EQ(Global(kResumed), 1);
    EXPECT_EQ(Global(kCounter), 1);
    // The grid is an array of rows: slot 1 of the outer page holds the number of a row page, whose
    // element 2 was set to 42.
    const std::int32_t row = Slot(Global(kGrid), 1);
    EXPECT_EQ(Slot(row, 2), 42);
    EXPECT_EQ(m_recorder.RecordedTexts(), std::vector<std::string>{"再開しました"});
    // Memory slots leave nothing in the folder.
    EXPECT_TRUE(m_vm->GetResumeManager().Exists("", "<memory>slot"));
    EXPECT_FALSE(std::filesystem::exists(HostSaveFolder() / "<memory>slot"));
}

TEST_F(ResumeSave, MemorySlotsVanishWithTheMachine) {
    ASSERT_TRUE(RunSource(ResumeScript("<memory>slot")));
    ASSERT_EQ(Global(kResumed), 1);
    ASSERT_EQ(m_vm->GetResumeManager().GetSlotCount(), 1u);
    // The slots live in the machine's resume manager, so the next machine must start without them.
    m_vm->Release();
    m_vm = nullptr;
    ASSERT_TRUE(
        StartSource(".function void main\nS_PUSH \"<memory>slot\"\nCALLSYS 16\nPUSH 0\nCALLSYS 0\n"
                    ".main main\n"));
    m_vm->Run();
    // CALLSYS 16 asks whether a save exists. Its 0 is on top because CALLSYS 0 has already taken
    // its own argument.
    EXPECT_EQ(Top(), 0);
    EXPECT_EQ(m_vm->GetResumeManager().GetSlotCount(), 0u);
}

TEST_F(ResumeSave, FileSavesLoadTheSameWay) {
    ASSERT_TRUE(RunSource(ResumeScript("slot.sav")));
    EXPECT_EQ(Global(kResumed), 1);
    EXPECT_EQ(Global(kCounter), 1);
    EXPECT_EQ(m_recorder.RecordedTexts(), std::vector<std::string>{"再開しました"});
    const std::vector<std::uint8_t> file = ReadHost(HostSaveFolder() / "slot.sav");
    // Must hold before the first four bytes are taken from the vector below.
    ASSERT_GT(file.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 4),
              (std::vector<std::uint8_t>{'G', 'D', 1, 1}));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(HostSaveFolder()), {}), 1);
}

// Existence, deletion and copies between memory slots and files.
TEST_F(ResumeSave, SavesAreTestedDeletedAndCopied) {
    ASSERT_TRUE(RunSource(ResumeScript("<memory>a")));
    kolm3vm::CResumeManager& manager = m_vm->GetResumeManager();
    const std::string folder = SaveFolder();
    // The script saved only to memory, so the folder is made here before the first copy to a file.
    std::filesystem::create_directories(HostSaveFolder());
    // The arguments are folder, destination, source.
    EXPECT_TRUE(manager.Copy(folder, "one.sav", "<memory>a"));    // memory to file
    EXPECT_TRUE(manager.Copy(folder, "two.sav", "one.sav"));      // file to file
    EXPECT_TRUE(manager.Copy(folder, "<memory>b", "two.sav"));    // file to memory
    EXPECT_TRUE(manager.Copy(folder, "<memory>c", "<memory>b"));  // memory to memory
    EXPECT_FALSE(manager.Copy(folder, "three.sav", "missing.sav"));
    EXPECT_EQ(ReadHost(HostSaveFolder() / "one.sav"), ReadHost(HostSaveFolder() / "two.sav"));
    // By now the payload of a has passed through one.sav, two.sav and b into c, and it must have
    // come through unchanged.
    EXPECT_EQ(SlotPayload(*m_vm, "<memory>c"), SlotPayload(*m_vm, "<memory>a"));
    kolm3vm::CResume result;
    EXPECT_TRUE(kolm3vm::LoadResume(*m_vm, folder, "key", "two.sav", result));

    EXPECT_TRUE(manager.Exists(folder, "two.sav"));
    EXPECT_FALSE(manager.Exists(folder, "<memory>z"));
    EXPECT_TRUE(manager.Delete(folder, "two.sav"));
    EXPECT_FALSE(manager.Exists(folder, "two.sav"));
    EXPECT_TRUE(manager.Delete(folder, "two.sav"));  // nothing to delete is no failure
    EXPECT_TRUE(manager.Delete(folder, "<memory>b"));
    EXPECT_FALSE(manager.Exists(folder, "<memory>b"));
    // A folder under a save's name does not count as a save.
    std::filesystem::create_directory(HostSaveFolder() / "dir.sav");
    EXPECT_FALSE(manager.Exists(folder, "dir.sav"));
}

TEST_F(ResumeSave, SaveFileCallsThroughTheScript) {
    // Apart from the save, whose result is popped, the calls leave their results on the stack:
    // exists, copy, delete, exists, exists. CALLSYS 28 takes the destination before the source.
    const std::string source = R"(
.function void main
    S_PUSH "key"
    S_PUSH "first.sav"
    PUSHGLOBALPAGE
    PUSH 0
    CALLSYS 8
    POP
    S_PUSH "first.sav"
    CALLSYS 16
    S_PUSH "copy.sav"
    S_PUSH "first.sav"
    CALLSYS 28
    S_PUSH "first.sav"
    CALLSYS 26
    S_PUSH "first.sav"
    CALLSYS 16
    S_PUSH "copy.sav"
    CALLSYS 16
    PUSH 0
    CALLSYS 0
.main main
.global int ok
)";
    ASSERT_TRUE(RunSource(source));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    EXPECT_EQ(Global(0), 1);
    std::vector<std::int32_t> cells;
    m_vm->GetStack().SaveTo(cells);
    // From the bottom: first.sav is there, was copied, was deleted, is gone, and copy.sav remains.
    EXPECT_EQ(cells, (std::vector<std::int32_t>{1, 1, 1, 0, 1}));
    EXPECT_TRUE(std::filesystem::exists(HostSaveFolder() / "copy.sav"));
    EXPECT_FALSE(std::filesystem::exists(HostSaveFolder() / "first.sav"));
}

// Names from scripts stay inside the save folder.
TEST_F(ResumeSave, NamesThatLeaveTheFolderAreRefused) {
    ASSERT_TRUE(RunSource(ResumeScript("<memory>slot")));
    kolm3vm::CResumeManager& manager = m_vm->GetResumeManager();
    const std::string folder = SaveFolder();
    std::filesystem::create_directories(HostSaveFolder());
    // Lies outside the save folder, where the names with steps up would lead.
    std::ofstream(m_folder.Path() / "outside.sav") << "precious";
    // The names cover steps up with both separators, steps up hidden behind a sub-folder, absolute
    // paths, a drive prefix and a bare "..".
    for (const char* name : {"..\\outside.sav", "sub\\..\\..\\outside.sav", "\\tmp\\x.sav", "/tmp/x.sav",
                             "C:x.sav", "..", "a/../../outside.sav"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(kolm3vm::SaveResume(*m_vm, folder, "key", name));
        EXPECT_FALSE(manager.Exists(folder, name));
        EXPECT_FALSE(manager.Delete(folder, name));
        // Copy has to check both ends, so the name is tried once as destination and once as
        // source.
        EXPECT_FALSE(manager.Copy(folder, name, "<memory>slot"));
        EXPECT_FALSE(manager.Copy(folder, "<memory>x", name));
        kolm3vm::CResume result;
        EXPECT_FALSE(kolm3vm::LoadResume(*m_vm, folder, "key", name, result));
    }
    std::ifstream outside(m_folder.Path() / "outside.sav");
    std::string text;
    // The word written before the loop must still be there, so the file was neither overwritten
    // nor deleted.
    outside >> text;
    EXPECT_EQ(text, "precious");
    EXPECT_FALSE(std::filesystem::exists("/tmp/x.sav"));
    // Sub-folders inside stay allowed.
    std::filesystem::create_directory(HostSaveFolder() / "sub");
    // The backslash in the name becomes a folder step on the host.
    EXPECT_TRUE(kolm3vm::SaveResume(*m_vm, folder, "key", "sub\\inside.sav"));
    EXPECT_TRUE(std::filesystem::exists(HostSaveFolder() / "sub" / "inside.sav"));
}

TEST_F(ResumeSave, AFailedWriteLeavesThePreviousSaveReadable) {
    ASSERT_TRUE(RunSource(ResumeScript("<memory>slot")));
    const std::string folder = SaveFolder();
    std::filesystem::create_directories(HostSaveFolder());
    ASSERT_TRUE(kolm3vm::SaveResume(*m_vm, folder, "key", "slot.sav"));
    const std::vector<std::uint8_t> before = ReadHost(HostSaveFolder() / "slot.sav");
    // The save has to be larger than the limit of 32 bytes set below, or the write would fit and
    // nothing would fail.
    ASSERT_GT(before.size(), 64u);

    // The file-size limit stops the write part-way, as a full disk would.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, whose default action ends the process. Ignored, it
    // becomes a failed write that SaveResume can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    rlimit small = old;
    small.rlim_cur = 32;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = kolm3vm::SaveResume(*m_vm, folder, "key", "slot.sav");
    // The limit holds for the whole process, so it is lifted before the expectations, whose output
    // might go to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadHost(HostSaveFolder() / "slot.sav"), before);
    // One entry means slot.sav alone, with no half-written file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(HostSaveFolder()), {}), 1);
    kolm3vm::CResume result;
    EXPECT_TRUE(kolm3vm::LoadResume(*m_vm, folder, "key", "slot.sav", result));
}

// Comments written before the first save survive it; comments written after a
// save keep its state loadable.
TEST_F(ResumeSave, CommentsAndStateKeepEachOther) {
    // The order matters. Comments go into a slot that has no state yet, and the save must keep
    // them; two reads and a second comment write follow, and the load then shows that the state
    // survived. CALLSYS 22 writes comments and 23 reads them. Among the globals texts is 0, back
    // is 1 and ok is 2.
    const std::string source = R"(
.global array@string texts
.global array@string back
.global int ok
.function void main
    PUSHGLOBALPAGE
    PUSH gl:texts
    PUSH 2
    PUSH 1
    A_ALLOC
    SH_GLOBALREF gl:texts
    PUSH 0
    REF
    S_PUSH "一章"
    S_ASSIGN
    S_POP
    SH_GLOBALREF gl:texts
    PUSH 1
    REF
    S_PUSH "二十時間"
    S_ASSIGN
    S_POP
    S_PUSH "key"
    S_PUSH "<memory>slot"
    SH_GLOBALREF gl:texts
    CALLSYS 22
    S_PUSH "key"
    S_PUSH "<memory>slot"
    PUSHGLOBALPAGE
    PUSH gl:ok
    CALLSYS 8
    IFZ resumed
    S_PUSH "key"
    S_PUSH "<memory>slot"
    SH_GLOBALREF gl:back
    CALLSYS 23
    S_PUSH "other key"
    S_PUSH "<memory>slot"
    SH_GLOBALREF gl:texts
    CALLSYS 23
    S_PUSH "key"
    S_PUSH "<memory>slot"
    SH_GLOBALREF gl:back
    CALLSYS 22
    S_PUSH "key"
    S_PUSH "<memory>slot"
    CALLSYS 9
resumed:
    PUSH 0
    CALLSYS 0
.main main
)";
    ASSERT_TRUE(RunSource(source));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty()) << m_recorder.RecordedTexts()[0];
    // The load came back from the save: the stack holds what was pushed before it.
    std::vector<std::int32_t> cells;
    m_vm->GetStack().SaveTo(cells);
    EXPECT_EQ(cells, std::vector<std::int32_t>{1});  // the comment write
    const kolm3vm::CPage* back = m_vm->GetPageManager().GetPage(Global(1));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->m_allocated);  // the restored state is the one before the read
    std::vector<std::string> texts;
    // Slots are not part of the restored state, so the list written from back after the save is
    // still there once the load has undone back itself.
    ASSERT_TRUE(kolm3vm::ReadResumeComments(m_vm->GetResumeManager(), "", "<memory>slot", "key", texts));
    // The list comes back in Shift_JIS, so the UTF-8 literals here are converted before comparing.
    EXPECT_EQ(texts, (std::vector<std::string>{platform::text::Utf8ToSjis("一章"),
                                               platform::text::Utf8ToSjis("二十時間")}));
    // A wrong key fails and also empties the list passed in.
    EXPECT_FALSE(kolm3vm::ReadResumeComments(m_vm->GetResumeManager(), "", "<memory>slot", "other", texts));
    EXPECT_TRUE(texts.empty());
}

TEST_F(ResumeSave, ReadCommentFillsTheArray) {
    // Three results stay on the stack: the write gives 1, the read of slot.sav 1 and the read of
    // none.sav 0. The last read is given texts, which is filled, to show what a failed read does
    // to an array.
    const std::string source = R"(
.global array@string texts
.global array@string back
.function void main
    PUSHGLOBALPAGE
    PUSH gl:texts
    PUSH 1
    PUSH 1
    A_ALLOC
    SH_GLOBALREF gl:texts
    PUSH 0
    REF
    S_PUSH "セーブ１"
    S_ASSIGN
    S_POP
    S_PUSH "key"
    S_PUSH "slot.sav"
    SH_GLOBALREF gl:texts
    CALLSYS 22
    S_PUSH "key"
    S_PUSH "slot.sav"
    SH_GLOBALREF gl:back
    CALLSYS 23
    S_PUSH "key"
    S_PUSH "none.sav"
    SH_GLOBALREF gl:texts
    CALLSYS 23
    PUSH 0
    CALLSYS 0
.main main
)";
    ASSERT_TRUE(RunSource(source));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    std::vector<std::int32_t> cells;
    m_vm->GetStack().SaveTo(cells);
    EXPECT_EQ(cells, (std::vector<std::int32_t>{1, 1, 0}));
    const kolm3vm::CPage* back = m_vm->GetPageManager().GetPage(Global(1));
    // The script never allocates back, so its one element must have been made by the read.
    ASSERT_TRUE(back && back->GetCount() == 1);
    EXPECT_EQ(Text(Slot(Global(1), 0)), "セーブ１");
    const kolm3vm::CPage* texts = m_vm->GetPageManager().GetPage(Global(0));
    ASSERT_NE(texts, nullptr);
    EXPECT_FALSE(texts->m_allocated);  // freed by the failed read
    // A comment-only save does not load.
    kolm3vm::CResume result;
    EXPECT_FALSE(kolm3vm::LoadResume(*m_vm, SaveFolder(), "key", "slot.sav", result));
}

// Version 1 of the script saves in main; version 2 changes main's checksum
// (or not) and loads the save.
std::string CrcScript(int mainCrc, bool functionsMoved) {
    // mode (slot 0) chooses between saving and loading, and after (1) tells which path main took.
    // handler (2) and lost (3) hold function numbers, and notify (4) is a delegate.
    std::string source = R"(
.global int mode
.global int after
.global functype handler
.global functype lost
.global delegate notify
)";
    // gone stands first, so leaving it out moves the numbers and the code of target and main. A
    // load that kept the old numbers or offsets would land in the wrong place.
    if (!functionsMoved)
        source += ".function void gone\nRETURN\n";
    source += ".function void target\nRETURN\n";
    // The checksum is set by hand, so it can differ while the code of main stays the same. after
    // becomes 7 behind the save and 3 behind a load that did not resume.
    source += ".function void main crc=" + std::to_string(mainCrc) + R"(
    SH_GLOBALREF gl:mode
    IFNZ load
    S_PUSH "key"
    S_PUSH "crc.sav"
    PUSHGLOBALPAGE
    PUSH gl:after
    CALLSYS 8
    POP
    SH_GLOBAL_ASSIGN_IMM gl:after 7
    PUSH 0
    CALLSYS 0
load:
    S_PUSH "key"
    S_PUSH "crc.sav"
    CALLSYS 9
    SH_GLOBAL_ASSIGN_IMM gl:after 3
    PUSH 0
    CALLSYS 0
.main main
)";
    return source;
}

class ResumeCrc : public ResumeSave {
protected:
    // Saves with version 1 (main's checksum 1), then starts version 2.
    void SaveWithTheFirstVersion() {
        // mode is still 0 here, so the Run below takes the saving path.
        ASSERT_TRUE(StartSource(CrcScript(1, false)));
        m_globalPage = m_vm->GetGlobalPageNumber();
        const kolm3vm::CJabFile& script = m_vm->GetScript();
        // Filled in before Run, so that the save captures the first version's function numbers.
        m_vm->GetPageManager().SetSlot(m_globalPage, 2, script.FindFunctionNumber("target"));
        m_vm->GetPageManager().SetSlot(m_globalPage, 3, script.FindFunctionNumber("gone"));
        // One delegate entry naming target as a plain function.
        kolm3vm::CPage* notify = m_vm->GetPageManager().GetPage(Global(4));
        ASSERT_TRUE(notify && notify->SetSize(12));
        const std::int32_t entry[3] = {-1, script.FindFunctionNumber("target"), 0};
        std::memcpy(notify->GetBuffer(), entry, 12);
        m_vm->Run();
        ASSERT_EQ(Global(1), 7);
        ASSERT_TRUE(std::filesystem::exists(HostSaveFolder() / "crc.sav"));
        m_vm->Release();
        m_vm = nullptr;
        // Boxes of the saving run must not be counted with those of the second version.
        m_recorder.ClearRecorded();
    }
    void StartTheSecondVersion(int mainCrc, const std::vector<std::uint8_t>* debugInfo = nullptr) {
        // The 5 given to .keyc is the same number the debug mode test passes to
        // BuildDebugInfoHead.
        ASSERT_TRUE(Start(vmtest::Assemble(".keyc 5\n" + CrcScript(mainCrc, true)), debugInfo));
        m_globalPage = m_vm->GetGlobalPageNumber();
        // Sends main to the load. The save itself holds mode 0, so this value also tells whether a
        // load replaced the state.
        m_vm->GetPageManager().SetSlot(m_globalPage, 0, 1);
    }
};

TEST_F(ResumeCrc, UnchangedFunctionsLoadAndFunctionNumbersFollowTheirNames) {
    SaveWithTheFirstVersion();
    StartTheSecondVersion(1);
    m_vm->Run();
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    EXPECT_EQ(Global(1), 7);  // continued after the save in the first version's path
    // The save held the first version's number of target, which has moved since, so it must have
    // been translated.
    EXPECT_EQ(Global(2), m_vm->GetScript().FindFunctionNumber("target"));
    EXPECT_EQ(Global(3), 0);  // "gone" is not in the second version
    const kolm3vm::CPage* notify = m_vm->GetPageManager().GetPage(Global(4));
    ASSERT_TRUE(notify && notify->GetSize() == 12);
    std::int32_t entry[3];
    std::memcpy(entry, notify->GetBuffer(), 12);
    // Numbers inside a delegate entry are translated as well, not just those in functype slots.
    EXPECT_EQ(entry[1], m_vm->GetScript().FindFunctionNumber("target"));
}

TEST_F(ResumeCrc, AChangedFunctionOffersToContinue) {
    SaveWithTheFirstVersion();
    StartTheSecondVersion(2);
    // Queued before the run, because the box is answered while Run is under way.
    m_recorder.QueueAnswer(usernotice::CVMErrorDialog::kIdContinue);
    m_vm->Run();
    ASSERT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_TRUE(Shown("セーブファイル【 crc.sav 】\nの関数CRCが一致していないのでロードできません"));
    const auto records = m_recorder.Records();
    bool continueOffered = false;
    // The queued answer alone would not show that the box offers the choice, so its continue
    // control must be present and enabled.
    for (const auto& control : records[0].controls) {
        if (control.id == usernotice::CVMErrorDialog::kIdContinue)
            continueOffered = control.enabled;
    }
    EXPECT_TRUE(continueOffered);
    EXPECT_EQ(Global(1), 3);  // went on after the load, without a result
    // A loaded state would have set mode back to 0, so the 1 shows that nothing was replaced.
    EXPECT_EQ(Global(0), 1);
}

TEST_F(ResumeCrc, StoppingAtAChangedFunctionHalts) {
    SaveWithTheFirstVersion();
    StartTheSecondVersion(2);
    const int shutdowns = m_main.m_shutdownCalls;
    // With no answer queued, the error box ends in a stop.
    m_vm->Run();
    EXPECT_TRUE(m_vm->IsHalted());
    // Neither 7 nor 3: main went on from neither the save nor the load.
    EXPECT_EQ(Global(1), 0);
    EXPECT_EQ(m_main.m_shutdownCalls, shutdowns);  // stopped by the dialog, not by the script
}

TEST_F(ResumeCrc, DebugModeNamesTheFunctionAndBothChecksums) {
    SaveWithTheFirstVersion();
    // With debug info present the machine runs in debug mode, where the message also names the
    // function and the two checksums.
    const auto debugInfo = testsupport::BuildDebugInfoHead(5);
    StartTheSecondVersion(0x2A, &debugInfo);
    ASSERT_TRUE(m_vm->IsDebugMode());
    m_recorder.QueueAnswer(usernotice::CVMErrorDialog::kIdContinue);
    m_vm->Run();
    // Both checksums are shown as eight hex digits: 0x2A of the running script as 0000002a, and
    // the saved 1 as 00000001.
    EXPECT_TRUE(Shown(
        "セーブファイル【 crc.sav 】\nの【 main 元CRC 0000002a セーブデータCRC 00000001 】関数CRCが一致して"
        "いないのでロードできません"));
}

TEST_F(ResumeSave, AFailedLoadStopsTheScriptWithTheStateIntact) {
    ASSERT_TRUE(StartWithLabels(ResumeScript("slot.sav", "missing.sav")));
    // Stops before the script's own load, so the failing load can first be tried directly between
    // two snapshots.
    ASSERT_TRUE(RunTo("load"));
    kolm3vm::CResume result;
    const savetest::MachineSnapshot before = Snapshot(*m_vm);
    EXPECT_FALSE(kolm3vm::LoadResume(*m_vm, SaveFolder(), "key", "missing.sav", result));
    EXPECT_TRUE(before == Snapshot(*m_vm));
    m_vm->Run();
    EXPECT_TRUE(Shown("セーブファイル【 missing.sav 】のロードに失敗しました\nプログラムを停止します"));
    EXPECT_TRUE(m_vm->IsHalted());
    // 99 is the last value set before the load. The -1 behind it would mean that the script had
    // gone on.
    EXPECT_EQ(Global(kCounter), 99);
    EXPECT_EQ(Global(kResumed), 0);
}

// A save of a small state written in the layout of an older version: main
// about to start, with 77 on the operand stack and the global at 123.
std::vector<std::uint8_t> OldPayload(std::int32_t version, const kolm3vm::CJabFile& script) {
    // The order of the writes below is the layout itself, and the version checks pick the fields
    // that a given version has.
    kolm3vm::CWriteFile out;
    const std::int32_t main = script.FindFunctionNumber("main");
    const std::int32_t entry = script.GetFunction(main)->m_entry;
    // Writes a code position: from version 4 on, the offset is followed by a function name and two
    // ints. A negative offset stands alone.
    auto code = [&](std::int32_t offset, const char* function) {
        out.WriteInt(offset);
        if (offset >= 0 && version >= 4) {
            out.WriteString(function);
            out.WriteInt(0);
            out.WriteInt(0);
        }
    };
    // A count followed by that many ints, so an empty list is a single 0.
    auto stack = [&](std::vector<std::int32_t> entries) {
        out.WriteInt(static_cast<std::int32_t>(entries.size()));
        out.WriteIntRun(entries);
    };
    // Starts a page with its kind, then a reference count of 1 from version 1 on and the serial
    // from version 9 on.
    auto pageHead = [&](std::int32_t kind, std::int32_t serial) {
        out.WriteInt(kind);
        if (version >= 1)
            out.WriteInt(1);
        if (version >= 9)
            out.WriteInt(serial);
    };
    out.WriteString("RSM");
    out.WriteInt(version);
    out.WriteString("key");
    // An empty comment list, which is there from version 7 on.
    if (version >= 7)
        stack({});
    // Before version 4 the position is just main's entry offset.
    if (version >= 4) {
        code(entry, "main");
    } else {
        out.WriteInt(entry);
    }
    out.WriteInt(0);
    stack({77});
    // Up to version 3 a list holding -1 stands here; from 4 on, a count of 1 and the code position
    // -1 come further down instead.
    if (version < 4)
        stack({-1});
    stack({-1, 1});
    stack({4, 0});
    stack({});
    if (version >= 4) {
        out.WriteInt(1);
        code(-1, "");
    }
    out.WriteInt(0);  // global page
    out.WriteInt(0);
    out.WriteInt(0);
    // The serial counter, which the test below expects back as 40.
    if (version >= 9)
        out.WriteInt(40);
    // Two pages follow: number 0 is the global page with serial 11, and number 1 belongs to main
    // with serial 12.
    out.WriteInt(2);
    pageHead(0, 11);
    out.WriteInt(-1);
    stack({10});
    out.WriteInt(4);  // the block: one slot
    out.WriteInt(123);
    pageHead(1, 12);
    // The function is named from version 5 on and given by number before that.
    if (version >= 5) {
        out.WriteString("main");
    } else {
        out.WriteInt(main);
    }
    stack({});
    if (version >= 8)
        out.WriteInt(-1);
    out.WriteInt(0);
    // From version 6 on the names of all functions end the payload; the script below has two,
    // helper and main.
    if (version >= 6) {
        out.WriteInt(script.GetFunctionCount());
        for (const kolm3vm::CFunction& function : script.GetFunctions())
            out.WriteString(function.m_name);
    }
    return std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.GetPosition());
}

class OldVersion : public SaveFixture, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(OldVersion, Loads) {
    ASSERT_TRUE(
        RunSource(".global int value\n.function void helper\nRETURN\n.function void main\n"
                  "SH_GLOBAL_ASSIGN_IMM gl:value 5\nPUSH 0\nCALLSYS 0\n.main main\n"));
    // The global is 5 now, so a later 123 must come from the payload.
    ASSERT_EQ(Global(0), 5);
    const std::int32_t version = GetParam();
    const std::vector<std::uint8_t> payload = OldPayload(version, m_vm->GetScript());
    kolm3vm::CResumeManager& manager = m_vm->GetResumeManager();
    // The bytes go straight into a memory slot, so the code that writes saves takes no part.
    manager.WriteBytes("", "<memory>old", payload.data(), static_cast<std::uint32_t>(payload.size()), false);
    kolm3vm::CResume result;
    ASSERT_TRUE(kolm3vm::LoadResume(*m_vm, "", "key", "<memory>old", result));
    EXPECT_EQ(Global(0), 123);
    EXPECT_EQ(Top(), 77);
    EXPECT_EQ(m_vm->GetCodeOffset(),
              m_vm->GetScript().GetFunction(m_vm->GetScript().GetMainFunction())->m_entry);
    const kolm3vm::CPage* global = m_vm->GetPageManager().GetPage(0);
    ASSERT_NE(global, nullptr);
    // Version 0 stores no reference count, and the page must still come out with 1.
    EXPECT_EQ(global->m_refCount, 1);
    // Without stored serials the page gets 0 and the counter starts at 1.
    EXPECT_EQ(global->m_serial, version >= 9 ? 11 : 0);
    EXPECT_EQ(m_vm->GetPageManager().GetSerialCounter(), version >= 9 ? 40 : 1);
    EXPECT_EQ(result.m_functionNames.size(), version >= 6 ? 2u : 0u);
    // The comment list of a version without one cannot be read.
    std::vector<std::string> texts;
    EXPECT_EQ(kolm3vm::ReadResumeComments(manager, "", "<memory>old", "key", texts), version >= 7);
}

// OldPayload writes one layout for versions 1 to 3, so 1 and 3 stand for that range; each of the
// others differs from its neighbours in some field.
INSTANTIATE_TEST_SUITE_P(Versions, OldVersion, ::testing::Values(0, 1, 3, 4, 5, 6, 7, 8, 9));

// ---------------------------------------------------------------- damaged saves

// Payload mutations that reach every field kind: single bytes, whole ints set
// to telling values, truncations and repeated runs.
std::vector<std::uint8_t> Mutate(const std::vector<std::uint8_t>& payload, std::mt19937& random) {
    std::vector<std::uint8_t> bytes = payload;
    // Gives a random index below size. size must be at least 1, since size - 1 would wrap around
    // for 0.
    const auto pick = [&](std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
    };
    switch (random() % 5) {
        case 0:
            bytes[pick(bytes.size())] = static_cast<std::uint8_t>(random());
            break;
        case 1: {
            static const std::int32_t kValues[] = {-1,  0,     1,          5,         255,
                                                   256, 16385, 0x7FFFFFFF, INT32_MIN, 100000000};
            // Leaves room for four bytes: with 10 bytes, at runs from 0 to 6. It need not be
            // aligned, hence the memcpy.
            const std::size_t at = pick(bytes.size() - 3);
            const std::int32_t value = kValues[random() % std::size(kValues)];
            std::memcpy(bytes.data() + at, &value, 4);
            break;
        }
        case 2:
            // The new length is below the old one and may be 0.
            bytes.resize(pick(bytes.size()));
            break;
        case 3: {
            const std::size_t at = pick(bytes.size());
            // Between 1 and 64 bytes, cut short at the end: from position 95 of 100 at most 5 are
            // taken.
            const std::size_t length = std::min<std::size_t>(1 + random() % 64, bytes.size() - at);
            // The run is read from payload because a vector cannot insert a range of its own
            // elements. What follows the run moves back, so later fields are read at the wrong
            // place.
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         payload.begin() + static_cast<std::ptrdiff_t>(at),
                         payload.begin() + static_cast<std::ptrdiff_t>(at + length));
            break;
        }
        default:
            // Flips up to four single bits; picking the same bit twice puts it back.
            for (int i = 0; i < 4; ++i)
                bytes[pick(bytes.size())] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            break;
    }
    return bytes;
}

TEST_F(ResumeSave, DamagedSavesFailWithoutTouchingTheState) {
    ASSERT_TRUE(StartWithLabels(ResumeScript("<memory>slot")));
    ASSERT_TRUE(RunTo("saved"));
    const std::vector<std::uint8_t> payload = SlotPayload(*m_vm, "<memory>slot");
    kolm3vm::CResumeManager& manager = m_vm->GetResumeManager();
    // A fixed seed gives the same sequence of damage on each run, so a round reported below can be
    // repeated.
    std::mt19937 random(20240611);
    int failures = 0;
    for (int round = 0; round < 400; ++round) {
        // Back to the saved state, then a damaged copy of it.
        kolm3vm::CResume result;
        // Needed in each round, because a damaged payload that still loads replaces the state.
        ASSERT_TRUE(kolm3vm::LoadResume(*m_vm, "", "key", "<memory>slot", result));
        const savetest::MachineSnapshot before = Snapshot(*m_vm);
        const std::vector<std::uint8_t> damaged = Mutate(payload, random);
        ASSERT_TRUE(manager.WriteBytes("", "<memory>damaged", damaged.data(),
                                       static_cast<std::uint32_t>(damaged.size()), false));
        // Damage that still loads is let through. Only a failed load has to leave the machine
        // exactly as it was.
        if (!kolm3vm::LoadResume(*m_vm, "", "key", "<memory>damaged", result)) {
            ++failures;
            ASSERT_TRUE(before == Snapshot(*m_vm)) << "round " << round;
        }
    }
    // The lower bound keeps the test from passing when hardly any damage fails, which would leave
    // the comparison above untried.
    EXPECT_GT(failures, 150);
}

TEST_F(ResumeSave, DamagedFilesStopWithTheLoadMessage) {
    ASSERT_TRUE(RunSource(ResumeScript("slot.sav")));
    const std::vector<std::uint8_t> file = ReadHost(HostSaveFolder() / "slot.sav");
    ASSERT_GT(file.size(), 16u);
    m_vm->Release();
    m_vm = nullptr;
    std::mt19937 random(99);
    int messages = 0;
    for (int round = 0; round < 200; ++round) {
        // Each round starts from the intact file, so damage does not add up.
        std::vector<std::uint8_t> damaged = file;
        // Rounds 0, 3, 6 and so on cut the file short. The others overwrite 1 + round % 4 bytes,
        // for example 2 in round 1 and 1 in round 4; the same byte may be hit twice.
        if (round % 3 == 0) {
            damaged.resize(random() % file.size());
        } else {
            for (int i = 0; i < 1 + round % 4; ++i)
                damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        }
        ASSERT_TRUE(testsupport::WriteHostFile((HostSaveFolder() / "bad.sav").string(), damaged));
        m_recorder.ClearRecorded();
        // A new machine for each round, since a failed load stops the script.
        ASSERT_TRUE(
            StartSource(".function void main\nS_PUSH \"key\"\nS_PUSH \"bad.sav\"\nCALLSYS 9\nPUSH 0\n"
                        "CALLSYS 0\n.main main\n"));
        m_vm->Run();
        // Either message counts, because damage can reach the function checksums in the save as
        // well as its structure.
        if (Shown("セーブファイル【 bad.sav 】のロードに失敗しました\nプログラムを停止します") ||
            Shown("関数CRCが一致していないのでロードできません")) {
            ++messages;
        }
        m_vm->Release();
        m_vm = nullptr;
    }
    EXPECT_GT(messages, 150);
}

TEST_F(ResumeSave, OtherVersionsAndTagsDoNotLoad) {
    ASSERT_TRUE(StartWithLabels(ResumeScript("<memory>slot")));
    ASSERT_TRUE(RunTo("saved"));
    std::vector<std::uint8_t> payload = SlotPayload(*m_vm, "<memory>slot");
    kolm3vm::CResumeManager& manager = m_vm->GetResumeManager();
    const savetest::MachineSnapshot before = Snapshot(*m_vm);
    // The tag "RSM" and its terminator fill bytes 0 to 3, so byte 4 is the low byte of the
    // version, set to 10 here. The changes at 0 and 2 spoil the tag itself.
    for (const auto& change :
         std::vector<std::pair<std::size_t, std::uint8_t>>{{4, 10}, {0, 'X'}, {2, 'N'}}) {
        std::vector<std::uint8_t> bytes = payload;
        bytes[change.first] = change.second;
        manager.WriteBytes("", "<memory>other", bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                           false);
        kolm3vm::CResume result;
        EXPECT_FALSE(kolm3vm::LoadResume(*m_vm, "", "key", "<memory>other", result));
    }
    kolm3vm::CResume result;
    // The payload is intact this time, and only the key is wrong.
    EXPECT_FALSE(kolm3vm::LoadResume(*m_vm, "", "another key", "<memory>slot", result));
    // One comparison covers all the failed loads above, since none of them may change anything.
    EXPECT_TRUE(before == Snapshot(*m_vm));
}

// ---------------------------------------------------------------- end to end

using vmtest::RunnerPath;

TEST_F(ResumeSave, ScriptRunnerResumesFromASaveFile) {
    const std::string script = m_folder.File("resume.vxb");
    ASSERT_TRUE(testsupport::WriteHostFile(script, vmtest::Assemble(ResumeScript("slot.sav"))));
    // Runs in the test's own folder, so that the script is found and the save folder is made
    // there. The quotes keep paths with spaces whole.
    const std::string command =
        "cd '" + m_folder.Path().string() + "' && '" + RunnerPath() + "' resume.vxb >out.txt 2>err.txt";
    // On POSIX std::system returns a wait status, so the exit code can be taken out only after
    // WIFEXITED has confirmed a normal exit.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::stringstream output;
    // Both streams are joined, so the checks do not depend on which of them a line went to.
    output << std::ifstream(m_folder.Path() / "out.txt").rdbuf()
           << std::ifstream(m_folder.Path() / "err.txt").rdbuf();
    const std::string text = output.str();
    // 1 is the value at the save. A run that changed it and did not resume would end with 99 or
    // -1.
    EXPECT_NE(text.find("[global] counter = 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[global] ok = 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[global] resumed = 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[global] title = \"before\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[box] 再開しました"), std::string::npos) << text;
    // The save and load error boxes begin with these words, so finding them would mean that one
    // had come up.
    EXPECT_EQ(text.find("[box] セーブファイル"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / "SaveData" / "slot.sav"));
}

}  // namespace
}  // namespace resumesavetest
