/*
 * Runs the Kolm3VM library, through which a script asks about the machine it runs on. A script
 * calls the operations in a fixed order and leaves their results on the operand stack; the test
 * stops the machine at a label, then compares the results with the machine's own counts and the
 * function names it declared. A last test compares the library's function table with a listing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hll_test_support.h"
#include "script_vm/script/kolm3vm_library.h"
#include "testing/library_listing.h"

namespace {

// The machine's own library works on the single machine, so this test makes
// that one rather than a machine of its own.
class Kolm3VMLibrary : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the machine is gone before the main system that
    // Init was given.
    void TearDown() override { kolm3vm::DestroyVM(); }

    kolm3vm::CJaffaVM* Start(const std::string& source, std::map<std::string, std::int32_t>& labels) {
        testsupport::VxbImage image;
        testsupport::CVxbAssembler assembler;
        std::string error;
        // EXPECT rather than ASSERT: a failed ASSERT returns without a value, which a function
        // with a result can't do.
        EXPECT_TRUE(assembler.Assemble(source, image, error)) << error;
        labels = assembler.GetLabels();
        const std::string path = m_folder.File("code.vxb");
        EXPECT_TRUE(testsupport::WriteHostFile(path, testsupport::CVxbWriter::Build(image)));
        // Init gets the main system and no bytes, so the file must be written and named here
        // before the call.
        m_main.m_codeName = vmtest::SystemPath(path);
        kolm3vm::CreateVM(0);
        kolm3vm::CJaffaVM* vm = kolm3vm::GetVM();
        EXPECT_TRUE(vm->Init(&m_main, &m_main));
        return vm;
    }

    platform::dialog::CBoxRecorder m_recorder;
    vmtest::TempFolder m_folder;
    testsupport::CTestMainSystem m_main;
};

TEST_F(Kolm3VMLibrary, OperationsZeroToFourFromAScript) {
    std::map<std::string, std::int32_t> labels;
    kolm3vm::CJaffaVM* vm = Start(R"(
.struct Item
.endstruct
.global array@string names
.hll Kolm3VM bool List ref:array@string
.hll Kolm3VM bool Start
.hll Kolm3VM bool Stop
.hll Kolm3VM int Pages
.hll Kolm3VM int Memory
.hll Kolm3VM int Unknown
.function void helper
    RETURN
.function void Item@method          ; a method: not listed
    RETURN
.function void ァ                   ; 0x83 0x40: its '@' byte is inside the character
    RETURN
.function void main
    SH_GLOBALREF gl:names
    CALLHLL hll:Kolm3VM.List
    CALLHLL hll:Kolm3VM.Start
    CALLHLL hll:Kolm3VM.Start
    CALLHLL hll:Kolm3VM.Stop
    CALLHLL hll:Kolm3VM.Stop
    CALLHLL hll:Kolm3VM.Pages
    CALLHLL hll:Kolm3VM.Memory
done:
    CALLHLL hll:Kolm3VM.Unknown
    RETURN
.main main
)",
                                  labels);
    ASSERT_NE(vm, nullptr);
    // The run flag ends the loop when the script stops early; the check below then fails instead
    // of the test hanging.
    while (vm->GetCodeOffset() != labels["done"] && vm->GetRunFlag())
        vm->ExecuteInstruction();
    ASSERT_EQ(vm->GetCodeOffset(), labels["done"]);
    // The first peeked cell is the deepest one, so the results stand in call order.
    const std::int32_t* results = vm->GetStack().PeekCells(7);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results[0], 1);  // List
    EXPECT_EQ(results[1], 1);  // Start
    EXPECT_EQ(results[2], 0);  // Start again: already on
    EXPECT_EQ(results[3], 1);  // Stop
    EXPECT_EQ(results[4], 0);  // Stop again: already off
    kolm3vm::CPageManager& pages = vm->GetPageManager();
    // Pages and bytes were counted during the calls, so this comparison needs them unchanged up to
    // here.
    EXPECT_EQ(results[5], pages.GetPageCount());
    EXPECT_EQ(static_cast<std::uint64_t>(results[6]), pages.GetMemoryUse());

    // The names array, as the library filled it.
    const std::int32_t global = vm->GetGlobalPageNumber();
    std::int32_t arrayNumber = -1;
    ASSERT_TRUE(pages.GetPage(global)->GetInt(0, arrayNumber));
    const kolm3vm::CPage* array = pages.GetPage(arrayNumber);
    ASSERT_NE(array, nullptr);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < array->GetCount(); ++i) {
        std::int32_t element = -1;
        // A slot of a string array holds the number of a string page, not the text.
        array->GetInt(i, element);
        names.push_back(platform::text::SjisToUtf8(pages.GetPage(element)->GetText()));
    }
    // Functions come in the order of their declaration, with Item@method left out.
    EXPECT_EQ(names, (std::vector<std::string>{"helper", "ァ", "main"}));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());

    // A number outside the library's table is a failed call.
    vm->ExecuteInstruction();
    // The label stands right before the call of Unknown, so one instruction is enough to reach the
    // failure.
    EXPECT_TRUE(vmtest::Shown(m_recorder, "HLL関数【 Unknown 】呼び出しに失敗しました"));
}

TEST(Kolm3VMLibraryTable, AnswersTheFunctionsItIsListedWith) {
    EXPECT_TRUE(testsupport::TableMatchesListing(kolm3vm::FunctionTable(), "Kolm3VM.txt"));
}

}  // namespace
