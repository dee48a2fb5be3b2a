// An engine holding a Flat part saved, loaded and saved again.
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/files/file_image_maker.h"
#include "parts/engine_state_image.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/flat/flat_view.h"
#include "parts/part_tree/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/gui_view.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/sprite_fixture.h"
#include "testing/flat_writer.h"
#include "testing/image_writers.h"
#include "testing/writer_support.h"

namespace partsengine::testsupport_parts {
namespace {

using namespace ::testsupport;

// The library names "a" and "se" are the keys the test's image and sound substitutions use, so
// renaming one here means renaming it there too.
FlatBytes Animation() {
    CFlatWriter w(6);
    FlatHeader header;
    header.version = 6;
    w.AddHeader(header);
    // 64 bytes is 4 x 4 pixels at four bytes each, all 255: an opaque white image.
    w.AddLibrary({w.Image("a", WritePNG(4, 4, 6, 8, FlatBytes(64, 255))),
                  CFlatWriter::Sound("se", FlatBytes{'s', 'e'})});
    FlatLayer sound;
    sound.name = "sound";
    sound.resource = "se";
    sound.kind = 4;
    sound.count = 1;
    sound.soundFrames = {2};
    // The graphic layer's 12 frames run from 0 to 11, which is where the frame numbers 10 and 11
    // expected after loading come from.
    w.AddTimeLine(FlatTimeLine({FlatGraphicLayer("a", 0, 12), sound}));
    return w.Build();
}

class FlatEngineStateTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the set-up would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        m_system.m_codeName = "game.vxb";
        m_system.m_debugMode = true;
        std::filesystem::create_directories(m_folder.Host("Data/Flat"));
        // SetFlatName("anim") resolves to this file, so it must be on disk before a test names or
        // loads the animation.
        ASSERT_TRUE(WriteHostFile(m_folder.Host("Data/Flat/anim.flat"), Animation()));
    }
    void TearDown() override {
        // The engines hold the shared surface factory and graph, so they go while the base fixture
        // is still up.
        m_engines.clear();
        SpriteFixture::TearDown();
    }

    // Each engine lives on the heap, so the returned reference, and the pointers its stack takes
    // to its own members, stay valid when a later call grows the vector.
    CGUIEngine& MakeEngine() {
        auto engine = std::make_unique<CGUIEngine>();
        engine->GetSurfaceFactory().SetFactory(surfacefactory::GetSurfaceFactory());
        engine->GetGraph().SetGraph(graph::GetGraph());
        EXPECT_TRUE(engine->GetFlatEngine().Init());
        engine->GetStack().Init(&engine->GetFlatEngine(), &engine->GetSurfaceFactory(),
                                &engine->GetSpriteEngine(), &engine->GetGraph(), &engine->GetSoundManager());
        m_engines.push_back(std::move(engine));
        return *m_engines.back();
    }

    // Goes from part 1 to its view, its parts and flat sprite 1; a null at any step gives null,
    // which the test asserts against before use.
    static CFlatSprite* Flat(CGUIEngine& engine) {
        CGUIComponent* part = engine.GetStack().Get(1);
        CGUIView* view = part ? part->MakePartsView() : nullptr;
        CLLParts* parts = view ? view->GetLLParts() : nullptr;
        return parts ? parts->GetFlatSprite(1) : nullptr;
    }

    static std::vector<std::uint8_t> Save(CGUIEngine& engine) {
        fileimage::CFileImageMaker writer;
        // A fatal assertion cannot be used in a function that returns a value, so a failed save is
        // recorded and the test runs on.
        EXPECT_TRUE(engine.SaveStateImage(writer, false));
        return writer.GetVector();
    }

    partstest::CGUIFixture m_views;
    std::vector<std::unique_ptr<CGUIEngine>> m_engines;
};

TEST_F(FlatEngineStateTest, SaveLoadSaveIsByteIdenticalAndTheAnimationLandsAtItsEnd) {
    CGUIEngine& first = MakeEngine();
    CFlatSprite* flat = Flat(first);
    ASSERT_NE(flat, nullptr);
    flat->GetProxyData().SetImageCG("cg16", "a");
    flat->GetProxyData().SetSound("se", 9);
    ASSERT_TRUE(flat->SetFlatName("anim"));
    flat->SetSpeed(0.5f);
    flat->SetClipRect(1, 1, 2, 2);
    flat->Update(100);
    flat->ClearDirty();
    // These bytes are the reference: the second engine's save must equal them, and the third
    // engine is given the same ones.
    const std::vector<std::uint8_t> image = Save(first);

    CGUIEngine& second = MakeEngine();
    ASSERT_TRUE(LoadEngineStateImage(second, image));
    CFlatSprite* loaded = Flat(second);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetFlatName(), "anim");
    // 0.5 is exact in binary, so plain equality holds.
    EXPECT_EQ(loaded->GetSpeed(), 0.5f);
    EXPECT_EQ(loaded->GetProxyData().GetImageCG("a"), "cg16");
    EXPECT_EQ(loaded->GetProxyData().GetSound("se"), 9);
    EXPECT_EQ(loaded->GetView()->GetRootLayerView()->GetCurrentFrame(), 10);
    // Saved before ClearDirty, which moves the loaded animation on from frame 10 to 11.
    EXPECT_EQ(Save(second), image);
    loaded->ClearDirty();
    EXPECT_EQ(loaded->GetView()->GetRootLayerView()->GetCurrentFrame(), 11);

    // With the file gone the image no longer loads.
    std::filesystem::remove(m_folder.Host("Data/Flat/anim.flat"));
    CGUIEngine& third = MakeEngine();
    // The same bytes loaded into the second engine, so the state image refers to the animation
    // file and does not carry its contents.
    EXPECT_FALSE(LoadEngineStateImage(third, image));
}

}  // namespace
}  // namespace partsengine::testsupport_parts
