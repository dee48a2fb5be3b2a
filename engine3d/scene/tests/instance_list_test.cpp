/*
 * Tests how a CInstanceList hands out its slots and how its whole state travels through a byte
 * image. Save turns a list into bytes and Read loads bytes into a list, so a test can compare
 * images, patch a byte or cut the end off. FillScene builds the richest scene, and both the round
 * trip and the damage test start from it. Other tests read an image over instances that already
 * hold a model and check that the shared ground service follows. Releasing a collision model
 * rebuilds that ground in a worker job, so the workers must be idle before heights are checked.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/resources/motion.h"
#include "engine3d/scene/tests/scene_fixture.h"
#include "foundation/files/file_image_analyser.h"

namespace {

using sealengine::CInstance;
using sealengine::CInstanceList;
using scenetest::Bytes;

class InstanceListTest : public scenetest::SceneFixture {
protected:
    Bytes Save(const CInstanceList& list) {
        fileimage::CFileImageMaker maker;
        EXPECT_TRUE(list.SaveState(maker));
        return maker.GetVector();
    }
    // Hands over the fixture's m_ground whichever list is read into, so collision that comes or
    // goes with the image shows up in the ground the tests query.
    bool Read(CInstanceList& list, const Bytes& bytes) {
        fileimage::CFileImageAnalyser analyser(bytes);
        return list.LoadState(analyser, &m_ground);
    }

    // A scene whose first instance has every saved field away from its
    // default: a skinned model with two motions, hidden, not time-scaled,
    // loading at once, with light parameters of its own. Then a free slot,
    // a light-parameter instance, an effect and a billboard.
    void FillScene() {
        CInstance* hero = Make(2);
        hero->SetBackground(false);
        ASSERT_TRUE(hero->Load("Hero"));
        ASSERT_TRUE(hero->LoadMotion("Walk"));
        ASSERT_TRUE(hero->LoadNextMotion("Run"));
        hero->SetPosition(1, 2, 3);
        const float values[] = {4, 5, 6};
        std::copy(std::begin(values), std::end(values), hero->m_userVector);
        hero->m_yaw = 10;
        hero->m_pitch = 20;
        hero->m_roll = 30;
        std::copy(std::begin(values), std::end(values), hero->m_scale);
        hero->m_billboardCorners = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
        hero->m_billboardUVs = {{0.5f, 0.25f}};
        hero->m_mulColour = {0.1f, 0.2f, 0.3f, 0.4f};
        hero->m_secondColour = {0.5f, 0.6f, 0.7f, 0.8f};
        hero->m_addColour = {0.9f, 1.0f, 1.1f, 1.2f};
        hero->m_floatValue = 1.5f;
        hero->m_alpha = 0.5f;
        hero->m_meshValue = 2.5f;
        hero->m_shown = false;
        hero->m_receivesShadows = true;
        hero->m_castsShadow = true;
        hero->m_flag3 = false;
        hero->m_options = {0, 0, 1, 9};
        hero->m_timeScaled = false;
        hero->m_intValue = 77;
        // Start from a default state, so that nothing the motion load may have put there mixes
        // with the three values set next.
        hero->m_motionState = {};
        hero->m_motionState.m_mode = 2;
        hero->m_motionState.m_frame = 1.25f;
        hero->m_motionState.m_lastFrame = 4;
        hero->m_nextMotionState.m_mode = 1;
        hero->m_nextMotionState.m_loopEnd = 3;
        hero->m_blendMotions = true;
        hero->m_flagValue = true;
        hero->m_blendWeight = 0.75f;
        // Targets are slot numbers in the list: 2 is the light created below. The round trip
        // resolves target 0 in the new list and expects that list's own light.
        hero->m_targets = {2, 3, -1};
        hero->m_framesPerSecond = 60;
        ASSERT_TRUE(hero->CreateLightParams());
        hero->GetLightParams()->Values()[3] = 9.0f;
        hero->m_skinningValue = 0.3f;
        hero->m_skinnedDrawableValue = 0.7f;
        hero->m_secondFlagValue = true;

        // Holds slot 1 while the light, effect and billboard take slots 2, 3 and 4. It is released
        // only at the end, because an Add after the release would fill the gap and the image would
        // have no free slot in the middle.
        const int freed = m_list.Add(&m_ground);
        CInstance* light = Make(4);
        ASSERT_TRUE(light->Load("Light\\Day.litp"));
        CInstance* effect = Make(8);
        ASSERT_TRUE(effect->Load("Fx\\Spark"));
        CInstance* billboard = Make(3);
        ASSERT_TRUE(billboard->Load("Fx\\Fire"));
        // The light loads by the list's background setting, so its parameters are there for
        // certain only once the workers are idle. Only then can a value be changed on top of the
        // loaded file.
        m_workers.WaitIdle();
        light->GetLightParams()->Values()[2] = 8.0f;
        m_list.Release(freed);
    }
};

// Slot numbers are stable handles: after 0, 1 and 2 are taken and 0 is released, the next Add
// gives 0 again, and the one after that gives 3.
TEST_F(InstanceListTest, SlotsAreReusedLowestFirst) {
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_list.Add(&m_ground), i);
    m_list.Release(0);
    EXPECT_EQ(m_list.GetInstance(0), nullptr);
    EXPECT_EQ(m_list.Add(&m_ground), 0);
    EXPECT_EQ(m_list.Add(&m_ground), 3);
}

TEST_F(InstanceListTest, AStateImageReadIntoANewListReloadsEverythingAndWritesTheSameBytes) {
    FillScene();
    const Bytes image = Save(m_list);

    CInstanceList copy;
    SetUpList(copy);
    // The opposite of the setting saved in the image, so the later check that it is on proves that
    // the value came from the bytes.
    copy.SetBackground(false);
    ASSERT_TRUE(Read(copy, image));
    EXPECT_EQ(Save(copy), image);
    EXPECT_TRUE(copy.GetBackground());
    // Asked without waiting for the workers: reading an image finishes its loads before it
    // returns, even for instances whose background flag is on.
    EXPECT_FALSE(copy.IsLoading());
    ASSERT_EQ(copy.GetCount(), 5);
    EXPECT_EQ(copy.GetInstance(1), nullptr);
    CInstance* hero = copy.GetInstance(0);
    ASSERT_NE(hero->GetPolyData(), nullptr);
    ASSERT_NE(hero->GetMotion(), nullptr);
    EXPECT_EQ(hero->GetMotion()->GetName(), "Walk");
    ASSERT_NE(hero->GetNextMotion(), nullptr);
    EXPECT_EQ(hero->GetNextMotion()->GetName(), "Run");
    EXPECT_FALSE(hero->GetBackground());
    EXPECT_EQ(hero->GetLightParams()->Values()[3], 9.0f);
    EXPECT_EQ(hero->GetTargetInstance(0), copy.GetInstance(2));
    EXPECT_TRUE(copy.GetInstance(2)->GetBackground());
    EXPECT_EQ(copy.GetInstance(2)->GetLightParams()->Values()[2], 8.0f);
    EXPECT_NE(copy.GetInstance(3)->GetEffect(), nullptr);
    EXPECT_EQ(copy.GetInstance(4)->GetBillboardFrameCount(), 3);
    EXPECT_TRUE(Errors().empty());

    // Read back over the list it came from.
    ASSERT_TRUE(Read(m_list, image));
    EXPECT_EQ(Save(m_list), image);
    ASSERT_NE(m_list.GetInstance(0)->GetMotion(), nullptr);
    EXPECT_EQ(m_list.GetInstance(0)->GetMotion()->GetName(), "Walk");
}

TEST_F(InstanceListTest, AnImageResizesTheListAndEmptiesTheSlotsItMarksFree) {
    for (int i = 0; i < 5; ++i)
        Make(9)->m_intValue = i;
    // Two slots read over five: the list must shrink to the image's count, and slot 1 must take
    // the saved 41 in place of its own 1.
    CInstanceList two;
    two.Add(&m_ground);
    two.Add(&m_ground);
    two.GetInstance(1)->m_intValue = 41;
    ASSERT_TRUE(Read(m_list, Save(two)));
    EXPECT_EQ(m_list.GetCount(), 2);
    EXPECT_EQ(m_list.GetInstance(1)->m_intValue, 41);

    // Slot byte 2: the slot is emptied.
    Bytes image = Save(two);
    // The first instance saved alone gives the length of its state. The second slot byte then lies
    // after the 4-byte count, the first slot byte and that state.
    fileimage::CFileImageMaker first;
    ASSERT_TRUE(two.GetInstance(0)->SaveState(first));
    const std::size_t second = 4 + 1 + first.GetVector().size();
    ASSERT_EQ(image[second], 1);
    image[second] = 2;
    // A slot marked 2 has no state behind it, so the second instance's bytes go. The last byte of
    // the image belongs to the list and has to stay.
    image.erase(image.begin() + static_cast<std::ptrdiff_t>(second) + 1, image.end() - 1);
    ASSERT_TRUE(Read(m_list, image));
    EXPECT_EQ(m_list.GetCount(), 2);
    EXPECT_NE(m_list.GetInstance(0), nullptr);
    EXPECT_EQ(m_list.GetInstance(1), nullptr);
}

// Damaged images: a negative count, a count far beyond the bytes, and every
// cut of a whole image fail, and nothing grows beyond the image's size.
TEST_F(InstanceListTest, DamagedCountsAndCutImagesFailBeforeAnythingGrows) {
    FillScene();
    const Bytes image = Save(m_list);
    // A new instance starts with 16 targets and four corners and UVs.
    const auto expectSmall = [](const CInstanceList& list, std::size_t imageSize) {
        ASSERT_LE(static_cast<std::size_t>(list.GetCount()), imageSize);
        // An image of 5 bytes may still leave an instance with its 16 default targets, so the
        // limit does not fall below 16.
        const std::size_t size = std::max<std::size_t>(imageSize, 16);
        for (int i = 0; i < list.GetCount(); ++i) {
            const CInstance* instance = list.GetInstance(i);
            if (!instance)
                continue;
            EXPECT_LE(instance->m_billboardCorners.size(), size);
            EXPECT_LE(instance->m_billboardUVs.size(), size);
            EXPECT_LE(instance->m_options.size(), size);
            EXPECT_LE(instance->m_targets.size(), size);
        }
    };
    // The offsets of the list's count and of the hero's four counts.
    fileimage::CFileImageMaker heroImage;
    ASSERT_TRUE(m_list.GetInstance(0)->SaveState(heroImage));
    // The list's count takes 4 bytes and the slot byte 1. From there the offsets add up field by
    // field: corners 62, UVs 102, options 178, targets 266. They depend on the names and array
    // sizes in FillScene, so a change there or in the saved layout must be repeated here.
    const std::size_t hero = 5;
    const std::size_t name = 4 + std::strlen("Hero") + 1;
    const std::size_t corners = hero + name + 12 * 4;
    const std::size_t uvs = corners + 4 + 3 * 12;
    const std::size_t options = uvs + 4 + 8 + 15 * 4 + 4;
    const std::size_t targets =
        options + 4 + 4 * 4 + 1 + 4 + 48 + std::strlen("Walk") + 1 + std::strlen("Run") + 1 + 2 + 4;
    for (const std::size_t at : {std::size_t{0}, corners, uvs, options, targets}) {
        std::int32_t original;
        std::memcpy(&original, &image[at], 4);
        // The untouched counts are 5, 3, 1, 4 and 3. A zero or negative number here means that an
        // offset no longer points at a count.
        ASSERT_GE(original, 1) << at;
        // A negative count and the largest positive one, which overflows 32 bits as soon as it is
        // multiplied by an element size.
        for (const std::int32_t count : {-1, 0x7FFFFFFF}) {
            SCOPED_TRACE(testing::Message() << "offset " << at << " count " << count);
            Bytes damaged = image;
            std::memcpy(&damaged[at], &count, 4);
            CInstanceList list;
            SetUpList(list);
            EXPECT_FALSE(Read(list, damaged));
            expectSmall(list, damaged.size());
        }
    }
    // Stops one byte short of the whole image, which is the one length that must load.
    for (std::size_t size = 0; size < image.size(); ++size) {
        SCOPED_TRACE(size);
        const Bytes cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size));
        CInstanceList list;
        SetUpList(list);
        EXPECT_FALSE(Read(list, cut));
        expectSmall(list, cut.size());
    }
}

TEST_F(InstanceListTest, AnImageOfAnotherTypeReplacesWhatTheInstanceHeld) {
    CInstanceList saved;
    SetUpList(saved);
    saved.SetBackground(false);
    saved.Add(&m_ground);
    // The same name as the model it will replace, but another type: comparing names alone would
    // take the load for done already and keep the model.
    saved.GetInstance(0)->SetType(8);
    ASSERT_TRUE(saved.GetInstance(0)->Load("Floor"));
    const Bytes image = Save(saved);

    m_list.SetBackground(false);
    CInstance* floor = Make(1);
    ASSERT_TRUE(floor->Load("Floor"));
    EXPECT_FLOAT_EQ(m_ground.GetHeight(5, 5), 1.0f);
    ASSERT_TRUE(Read(m_list, image));
    m_workers.WaitIdle();
    // The pointer from before the read is still used: the instance in an occupied slot is refilled
    // in place, not exchanged for a new one.
    EXPECT_EQ(floor->GetType(), 8);
    EXPECT_EQ(floor->GetPolyData(), nullptr);
    EXPECT_NE(floor->GetEffect(), nullptr);
    EXPECT_EQ(m_ground.GetListCount(), 0u);
    EXPECT_EQ(m_ground.GetHeight(5, 5), 0.0f);
}

TEST_F(InstanceListTest, AnImageMovesTheGroundOfAModelItKeeps) {
    m_list.SetBackground(false);
    CInstance* floor = Make(1);
    ASSERT_TRUE(floor->Load("Floor"));
    const Bytes image = Save(m_list);
    // Moves the ground away from where the image has it. The name in the image equals the loaded
    // one, so the model can stay and only the restored position tells the ground to move back. No
    // wait follows the read, so the rebuild must be done by the time it returns.
    floor->SetPosition(20, 0, 0);
    EXPECT_EQ(m_ground.GetHeight(5, 5), 0.0f);
    ASSERT_TRUE(Read(m_list, image));
    EXPECT_FLOAT_EQ(m_ground.GetHeight(5, 5), 1.0f);
    EXPECT_EQ(m_ground.GetHeight(25, 5), 0.0f);
}

}  // namespace
