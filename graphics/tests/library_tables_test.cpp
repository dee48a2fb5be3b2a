/*
 * Compares the function tables of three graphics libraries, CGManager, DrawPluginManager and
 * ChipmunkSpriteEngine, with a listing file each; EXPECT lets the later comparisons run after a
 * mismatch.
 */
#include <gtest/gtest.h>

#include "graphics/cgmanager/cg_manager.h"
#include "graphics/chipmunk/sprite_engine_library.h"
#include "graphics/drawpluginmanager/app.h"
#include "testing/library_listing.h"

namespace {

TEST(GraphicsLibraryTables, EachLibraryAnswersTheFunctionsItIsListedWith) {
    EXPECT_TRUE(testsupport::TableMatchesListing(cgmanager::FunctionTable(), "CGManager.txt"));
    EXPECT_TRUE(testsupport::TableMatchesListing(drawpluginmanager::FunctionTable(), "DrawPluginManager.txt"));
    EXPECT_TRUE(testsupport::TableMatchesListing(chipmunk::FunctionTable(), "ChipmunkSpriteEngine.txt"));
}

}  // namespace
