#include <gtest/gtest.h>

#include "graphics/tests/cg_test_support.h"
#include "parts/tests/gui_fixture.h"

namespace {

using namespace partstest;

// CG motions against a real CG archive: a pattern is formatted only when it
// is one integer conversion, so a name the script cannot control never
// reaches the formatter.
class GUIComponentCGTest : public cgtest::CGGame, public CGUIFixture {};

TEST_F(GUIComponentCGTest, CGMotionNamesComeOnlyFromIntegerPatterns) {
    testsupport::CQPKWriter writer;
    writer.Add("cg001.qnt", PictureQNT(2, 2, 1));
    writer.Add("cg002.qnt", PictureQNT(2, 2, 2));
    ASSERT_TRUE(writer.Save(ArchiveHostPath()));
    ASSERT_TRUE(cgmanager::Init());
    CGUIComponent* part = m_list->Get(1);
    EXPECT_TRUE(part->AddMotionCG("cg%03d", 1, 2, 0, 100, ""));
    EXPECT_FALSE(part->AddMotionCG("cg%03d", 1, 3, 0, 100, ""));  // cg003 is missing
    // The same CGs, but the patterns would read arguments that are not there.
    for (const char* pattern : {"cg%03d%s", "cg%s", "cg%n%03d", "cg%03d%d"})
        EXPECT_FALSE(part->AddMotionCG(pattern, 1, 2, 0, 100, "")) << pattern;
    EXPECT_TRUE(part->AddMotionCG("cg%%%03d", 1, 0, 0, 100, ""));  // nothing to look up
    EXPECT_EQ(part->GetModel().m_cgList.m_records.size(), 7u);
}

}  // namespace
