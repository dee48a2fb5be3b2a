// The surface factory holder and the settings and path adapters.
#include "foundation/app.h"
#include "foundation/contracts/kolm0_ini_interface.h"
#include "foundation/contracts/kolmx_path_interface.h"
#include "foundation/contracts/surface_interface.h"
#include "graphics/surface_factory.h"
#include "parts/sprites/save_folder_name.h"
#include "parts/sprites/save_root.h"
#include "parts/drawing/surface_source.h"
#include "testing/test_main_system.h"

#include <gtest/gtest.h>

namespace partsengine {
namespace {

// Covers all three requests, since each has its own null check.
TEST(SurfaceFactoryAdapterTest, NullBeforeAFactoryIsHeld) {
    CSurfaceSource factory;
    EXPECT_EQ(factory.CreateAlpha(4, 4), nullptr);
    EXPECT_EQ(factory.CreateColour(4, 4, 32), nullptr);
    EXPECT_EQ(factory.CreateColourAlpha(4, 4, 32), nullptr);
}

TEST(SurfaceFactoryAdapterTest, ForwardsAndOwnsItsReference) {
    surfacefactory::Create();
    ISurfaceFactory* global = surfacefactory::GetSurfaceFactory();
    ASSERT_NE(global, nullptr);
    // GetSurfaceFactory's answer already carries a reference, so the test now owns two and must
    // release both before Destroy.
    global->AddRef();  // a reference to look at the count with
    {
        CSurfaceSource factory;
        factory.SetFactory(surfacefactory::GetSurfaceFactory());
        // Same pointer, fresh reference: SetFactory has to release it at once, or the count at the
        // end would be one too high.
        factory.SetFactory(surfacefactory::GetSurfaceFactory());  // a repeated start-up
        struct Case {
            ISurface* surface;
            bool colour, alpha;
        };
        const Case cases[] = {{factory.CreateColourAlpha(5, 3, 32), true, true},
                              {factory.CreateColour(5, 3, 32), true, false},
                              {factory.CreateAlpha(5, 3), false, true}};
        for (const Case& c : cases) {
            ASSERT_NE(c.surface, nullptr);
            EXPECT_EQ(c.surface->GetWidth(), 5);
            EXPECT_EQ(c.surface->GetHeight(), 3);
            EXPECT_EQ(c.surface->HasColour(), c.colour);
            EXPECT_EQ(c.surface->HasAlpha(), c.alpha);
            // Each surface arrives with one reference for the caller, which is the test here.
            c.surface->Release();
        }
        // The factory refuses a zero width, and the adapter hands that null through.
        EXPECT_EQ(factory.CreateAlpha(0, 3), nullptr);
    }
    // Held: the global one, ours and GetSurfaceFactory's first answer; the
    // adapter gave back both of the references it was handed.
    global->AddRef();
    // Release reports the count that is left, so the AddRef before it raises 3 to 4 and this call
    // brings it back to 3 for reading.
    EXPECT_EQ(global->Release(), 3);
    // These two give back the test's own references and leave the global one to Destroy.
    global->Release();
    global->Release();
    surfacefactory::Destroy();
}

TEST(SettingsAdapterTest, SaveFolderAndRootFromTheMainSystem) {
    // Begins without a main system, whatever an earlier test left behind, so both adapters have to
    // answer with an empty string.
    mainsystem::Destroy();
    EXPECT_EQ(CSaveFolderName().GetSaveFolderName(), "");
    EXPECT_EQ(CSaveRoot().GetSaveRootFolder(), "");

    testsupport::CTestMainSystem system;
    system.m_saveFolder = "MySaves";
    system.m_saveRoot = "C:\\Game\\";
    ASSERT_TRUE(mainsystem::Create());
    ASSERT_TRUE(mainsystem::Register(&system));
    EXPECT_EQ(CSaveFolderName().GetSaveFolderName(), "MySaves");
    EXPECT_EQ(CSaveRoot().GetSaveRootFolder(), "C:\\Game\\");
    // Asked on every call: a changed setting shows at once.
    system.m_saveFolder = "Other";
    EXPECT_EQ(CSaveFolderName().GetSaveFolderName(), "Other");

    // The folder and root are still set, but the interfaces they are read through are now reported
    // missing, so the answer is empty again.
    system.m_missing = {mainsystem::kIID_IKolm0Ini2, mainsystem::kIID_IKolmxPath};
    EXPECT_EQ(CSaveFolderName().GetSaveFolderName(), "");
    EXPECT_EQ(CSaveRoot().GetSaveRootFolder(), "");
    // The registered system is a local of this test, so the main system is taken down while that
    // object is still alive.
    mainsystem::Destroy();
}

}  // namespace
}  // namespace partsengine
