/*
 * Checks the save-name dialog from three sides: the renaming that follows a change of file type,
 * the byte budget of the filter text, and what Show leaves behind when a box recorder stands in
 * for the user. Both Show calls run while the recorder exists, and the test then reads the answers
 * and texts back from it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "main_system/window/save_file_name_dlg.h"
#include "foundation/text/sjis_literal.h"
#include "platform/headless/box_recorder.h"

namespace {

using win32only::CSaveFileNameDlg;

TEST(SaveFileNameDlg, TypeChangeRenamesTheTypedName) {
    EXPECT_EQ(CSaveFileNameDlg::TypeChangedName("C:\\shots\\Shot001.bmp", 2), "Shot001.jpg");
    EXPECT_EQ(CSaveFileNameDlg::TypeChangedName("Shot001.jpg", 1), "Shot001.bmp");
    EXPECT_EQ(CSaveFileNameDlg::TypeChangedName("Shot001", 2), "Shot001.jpg");
    // Index 1 gives ".bmp" and 2 gives ".jpg"; 3 matches neither, so the extension is dropped and
    // nothing replaces it.
    EXPECT_EQ(CSaveFileNameDlg::TypeChangedName("Shot.bmp", 3), "Shot");
    // The second byte equals an ASCII backslash, so a bytewise search for the last separator would
    // cut inside the character and leave just ".jpg".
    const std::string sjis = common::SJ("画像\\表.bmp");  // 0x95 0x5C is one character
    EXPECT_EQ(CSaveFileNameDlg::TypeChangedName(sjis, 2), common::SJ("表.jpg"));
}

TEST(SaveFileNameDlg, FiltersAreCountedAndBounded) {
    CSaveFileNameDlg dialog;
    ASSERT_TRUE(dialog.AddFilter("*.bmp", "Bitmap"));
    ASSERT_TRUE(dialog.AddFilter("*.jpg", "JPEG"));
    // Each string counts with its terminating null: "Bitmap" 7, "*.bmp" 6, "JPEG" 5 and "*.jpg" 6
    // make 24.
    EXPECT_EQ(dialog.GetFilterBytes(), 7u + 6u + 5u + 6u);
    const std::string huge(1000, 'x');
    EXPECT_FALSE(dialog.AddFilter(huge.c_str(), "big"));
    // A refused filter is not added in part: the total is still 24.
    EXPECT_EQ(dialog.GetFilterBytes(), 24u);
    dialog.Init();
    EXPECT_EQ(dialog.GetFilterBytes(), 0u);
}

TEST(SaveFileNameDlg, HeadlessAnswersOkWithTheProposedNameOrCancelWhenQueued) {
    setenv("VELTORUN_HEADLESS", "1", 1);
    platform::dialog::CBoxRecorder recorder;
    CSaveFileNameDlg dialog;
    dialog.AddFilter("*.bmp", "Bitmap");
    dialog.AddFilter("*.jpg", "JPEG");
    dialog.SetFileName("\\tmp\\Shot001.bmp");
    ASSERT_TRUE(dialog.Show(0x1234));
    EXPECT_EQ(dialog.GetFileName(), "\\tmp\\Shot001.bmp");
    EXPECT_EQ(dialog.GetFilterIndex(), 1);
    // Answer 2 is the Win32 value for Cancel; the first Show had nothing queued and counted as OK.
    recorder.QueueAnswer(2);
    EXPECT_FALSE(dialog.Show(0x1234));
    const auto records = recorder.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "\\tmp\\Shot001.bmp");
    EXPECT_EQ(records[0].owner, 0x1234u);
}

TEST(SaveFileNameDlg, LongProposalIsCutToTheBuffer) {
    CSaveFileNameDlg dialog;
    dialog.SetFileName(std::string(300, 'a'));
    // 259 characters and the terminating null fill 260 bytes, the value of MAX_PATH.
    EXPECT_EQ(dialog.GetFileName().size(), 259u);
}

}  // namespace
