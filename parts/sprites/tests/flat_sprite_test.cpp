/*
 * Tests a flat sprite that has no animation loaded, and how the flat engine mounts its archive.
 * The sprite tests need no main system: they make a bare engine, and a helper writes save images
 * field by field, so that loading and saving can be compared byte for byte. The archive test uses
 * a fixture that registers a test main system and points the base folder at a temporary one before
 * the engine starts. It then calls Init() repeatedly while the surroundings change, so the order
 * of its steps matters.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_files/qpk/qpk_factory.h"
#include "data_files/qpk/qpk_interface.h"
#include "foundation/app.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/files/file_path.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "parts/flat/flat_engine.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/drawing/part_camera.h"
#include "testing/qpk_writer.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"

namespace {

using namespace partsengine;
using Bytes = std::vector<std::uint8_t>;

// A flat sprite is ended through Release() and not by a plain delete, so the smart pointer needs
// its own deleter.
struct FlatSpriteDeleter {
    void operator()(CFlatSprite* s) const { s->Release(); }
};
using FlatSpritePtr = std::unique_ptr<CFlatSprite, FlatSpriteDeleter>;

// Only the flat engine is passed and the other pointers are null, so these tests must stay with
// calls that work without them.
FlatSpritePtr NewFlat(CFlatEngine* engine) {
    return FlatSpritePtr(new CFlatSprite(nullptr, nullptr, nullptr, nullptr, engine));
}

// A save piece: name, clip 1, 2, 3, 4, image substitutions (resource, CG),
// sound substitutions (resource, number), speed.
Bytes Piece(const std::string& name, std::vector<std::pair<std::string, std::string>> images,
            std::vector<std::pair<std::string, std::int32_t>> sounds, float speed) {
    fileimage::CFileImageMaker writer;
    writer.WriteString(name);
    for (int v : {1, 2, 3, 4})
        writer.WriteInt(v);
    writer.WriteInt(static_cast<std::int32_t>(images.size()));
    for (const auto& [resource, cg] : images) {
        writer.WriteString(resource);
        writer.WriteString(cg);
    }
    writer.WriteInt(static_cast<std::int32_t>(sounds.size()));
    for (const auto& [resource, number] : sounds) {
        writer.WriteString(resource);
        writer.WriteInt(number);
    }
    // The speed is stored as the 32-bit pattern of the float and not as a converted number.
    // Copying the bytes avoids reading a float through an integer pointer.
    std::int32_t bits;
    std::memcpy(&bits, &speed, sizeof bits);
    writer.WriteInt(bits);
    return writer.GetVector();
}

TEST(FlatSpriteWithoutAnimation, AnswersWithSizeZeroAndKeepsClipAndSpeed) {
    CFlatEngine engine;
    FlatSpritePtr flat = NewFlat(&engine);
    const CPartCamera projection(640, 480);
    EXPECT_EQ(flat->GetKind(), kSpriteKindFlat);
    EXPECT_EQ(flat->GetSpriteCount(), 0);
    EXPECT_FALSE(flat->HasContent());
    EXPECT_EQ(flat->GetSpriteNumber(), -1);
    EXPECT_EQ(flat->GetWidth(), 0);
    EXPECT_FALSE(flat->HitTest(5, 5, 5, 5, 1, 1, 1, 0, 0, 0, projection, false));
    // Without an animation the size is zero, so the origin shifts nothing and the position is only
    // cut to a whole number: 12.5 gives 12.
    EXPECT_EQ(flat->GetLeft(12.5f, 7, 5, 1, 1, 0, 0, 0, projection), 12);
    EXPECT_EQ(flat->GetTop(12.5f, 7, 9, 1, 1, 0, 0, 0, projection), 7);
    EXPECT_TRUE(flat->IsDirty());
    flat->ClearDirty();
    EXPECT_FALSE(flat->IsDirty());

    // Each update is scaled and cut to whole numbers by itself: 33 x 0.5 gives 16, twice makes 32.
    // Scaling the sum of 66 would give 33.
    flat->SetSpeed(0.5f);
    flat->Update(33);
    flat->Update(33);
    EXPECT_EQ(flat->GetElapsed(), 32);

    // A negative width refuses the rectangle, so the sprite stays unchanged; the valid one after
    // it is taken.
    flat->SetClipRect(1, 1, -1, 1);
    EXPECT_FALSE(flat->IsDirty());
    flat->SetClipRect(1, 2, 3, 4);
    EXPECT_TRUE(flat->GetClipRect().Equals(CPixelRect(1, 2, 3, 4)));
}

TEST(FlatSpriteWithoutAnimation, AnAnimationThatCannotLoadLeavesTheNameAlone) {
    // Without an engine even the empty name is refused, while with one it is accepted.
    EXPECT_FALSE(NewFlat(nullptr)->SetFlatName(""));
    CFlatEngine engine;
    FlatSpritePtr flat = NewFlat(&engine);
    EXPECT_TRUE(flat->SetFlatName(""));
    EXPECT_FALSE(flat->SetFlatName("walk"));
    EXPECT_EQ(flat->GetFlatName(), "");
}

TEST(FlatSpriteWithoutAnimation, SavePieceRoundTripsAndAnAnimationNameFailsTheLoad) {
    CFlatEngine engine;
    // Written in ascending order of the resource names, as Save writes them.
    const Bytes piece = Piece("", {{"arm", "cg_arm"}, {"face", "cg_face"}}, {{"step", 7}}, 0.5f);
    FlatSpritePtr flat = NewFlat(&engine);
    fileimage::CFileImageAnalyser reader(piece);
    ASSERT_TRUE(flat->Load(reader));
    // Nothing may be left over, because a caller goes on reading behind this piece.
    EXPECT_EQ(reader.GetRemaining(), 0u);
    EXPECT_EQ(flat->GetSpeed(), 0.5f);
    fileimage::CFileImageMaker writer;
    ASSERT_TRUE(flat->Save(writer));
    EXPECT_EQ(writer.GetVector(), piece);

    // Tries every shorter length, from no bytes to one byte missing, with a fresh sprite each
    // time. A cut inside any field must fail the load.
    for (std::size_t cut = 0; cut < piece.size(); ++cut) {
        fileimage::CFileImageAnalyser partial(piece.data(), cut);
        EXPECT_FALSE(NewFlat(&engine)->Load(partial)) << "cut " << cut;
    }
    // A count far beyond the bytes fails at the end of the image.
    Bytes huge = Piece("", {}, {}, 1.0f);
    huge[17 + 1 + 0] = 0xFF;
    huge[17 + 1 + 1] = 0xFF;
    huge[17 + 1 + 2] = 0xFF;
    huge[17 + 1 + 3] = 0x7F;
    fileimage::CFileImageAnalyser hugeReader(huge);
    EXPECT_FALSE(NewFlat(&engine)->Load(hugeReader));

    // The rest of this piece is valid, so the load fails because of the animation name alone, and
    // the name is not taken over.
    const Bytes named = Piece("walk", {}, {}, 1.0f);
    fileimage::CFileImageAnalyser namedReader(named);
    FlatSpritePtr other = NewFlat(&engine);
    EXPECT_FALSE(other->Load(namedReader));
    EXPECT_EQ(other->GetFlatName(), "");
}

// Provides the process-wide state the engine depends on: a registered main system and a base
// folder inside a temporary folder.
class MainSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        ASSERT_TRUE(mainsystem::Create());
        // The registered system is a member of the fixture, so TearDown() has to destroy the main
        // system while that member still exists.
        ASSERT_TRUE(mainsystem::Register(&m_system));
        filesystem::SetBaseFolderPath(m_folder.System());
    }
    void TearDown() override {
        // The archive factory goes first, while the main system is still there.
        qpkfactory::Destroy();
        mainsystem::Destroy();
        filesystem::SetBaseFolderPath("");
    }

    ::testsupport::TempFolder m_folder{"veltorun-flat"};
    ::testsupport::CTestMainSystem m_system;
};

TEST_F(MainSystemTest, FlatEngineMountsTheFlatArchiveWhenItExists) {
    CFlatEngine engine;
    EXPECT_FALSE(engine.Init());  // no archive factory yet
    qpkfactory::Create();
    // A missing archive is no error: Init() succeeds, and the slot answers that the entry does not
    // exist.
    ASSERT_TRUE(engine.Init());  // no archive: no failure
    EXPECT_EQ(engine.GetFlatFolder(), m_folder.System("Data\\Flat"));
    EXPECT_FALSE(qpkfactory::GetFactory()->Get(CFlatEngine::kFlatArchiveSlot)->Exists("walk"));

    ::testsupport::CQPKWriter writer;
    writer.Add("walk", Bytes{1, 2, 3});
    ASSERT_TRUE(writer.Save(m_folder.Host("codeFlat.qpk")));
    // Set before the next Init(), which is followed by the check that the engine reports
    // development mode.
    m_system.m_debugMode = true;
    ASSERT_TRUE(engine.Init());
    EXPECT_TRUE(engine.IsDevelopment());
    EXPECT_TRUE(qpkfactory::GetFactory()->Get(CFlatEngine::kFlatArchiveSlot)->Exists("walk"));

    // With this interface reported missing, Init() fails even though the archive is in place and
    // mounted without trouble a moment ago.
    m_system.m_missing.push_back(mainsystem::kIID_IKolm0Ini2);
    EXPECT_FALSE(engine.Init());
}

}  // namespace
