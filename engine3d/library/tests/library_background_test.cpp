/*
 * Drives library functions 270 to 288 by number, which read and write a plug-in's background CG
 * entries and two fixed-length lists of scene floats. Each call passes the plug-in number, then an
 * entry or list index, then the value or the output. The tests go from refused plug-ins to refused
 * entries, then to values that must come back from the paired getter, and look into the model
 * where no getter shows the effect. Within a test the calls build on each other, so their order
 * matters.
 */
#include "engine3d/library/tests/scene_family_test_support.h"

namespace scenelibtest {
namespace {

using BackgroundLibraryTest = SceneLibraryTest;

// The letters describe the arguments after the plug-in number: 281 with "iff" is called below with
// an entry and two floats, and the capital S of 270 is a text the call writes. Only 271 fails with
// -1, the answer it also gives for an entry that has no CG number.
TEST_F(BackgroundLibraryTest, InvalidPluginsFailAndWriteNothing) {
    constexpr Failure Z = Failure::kZero;
    ExpectFailures({{270, "iS", Z},
                    {271, "i", Failure::kMinusOne},
                    {272, "i", Z},
                    {273, "i", Z},
                    {274, "i", Z},
                    {275, "i", Z},
                    {276, "i", Z},
                    {277, "i", Z},
                    {278, "is", Z},
                    {279, "ii", Z},
                    {280, "if", Z},
                    {281, "iff", Z},
                    {282, "if", Z},
                    {283, "if", Z},
                    {284, "ii", Z},
                    {285, "i", Z},
                    {286, "if", Z},
                    {287, "i", Z},
                    {288, "if", Z}});
}

TEST_F(BackgroundLibraryTest, EntriesOutsideTheListReadAsDefaultsAndTakeNothing) {
    // A scene loaded from a state image may hold more entries than a new one.
    for (int count : {16, 20}) {
        // Resizing the model's list directly shows that the bound follows the current size: entry
        // 16 is refused while the list holds 16, and entry 20 once it holds 20.
        Model().m_backCGs.m_entries.resize(static_cast<std::size_t>(count));
        for (int entry : {-1, count}) {
            SCOPED_TRACE(::testing::Message() << "entry " << entry << " of " << count);
            Text name("sentinel");
            // The name getter still answers 1 here and replaces the sentinel with an empty text,
            // while the setters further down answer 0.
            EXPECT_EQ(CallInt(270, {0, entry, static_cast<IString*>(&name)}), 1);
            EXPECT_EQ(name.Value(), "");
            EXPECT_EQ(CallInt(271, {0, entry}), -1);
            EXPECT_EQ(CallFloat(272, {0, entry}), 1.0f);
            EXPECT_EQ(CallFloat(273, {0, entry}), 0.0f);
            EXPECT_EQ(CallFloat(274, {0, entry}), 0.0f);
            EXPECT_EQ(CallFloat(275, {0, entry}), 1.0f);
            EXPECT_EQ(CallFloat(276, {0, entry}), 1.0f);
            EXPECT_EQ(CallInt(277, {0, entry}), 0);
            Text newName("cloud");
            EXPECT_EQ(CallInt(278, {0, entry, static_cast<IString*>(&newName)}), 0);
            for (int setter : {279, 284})
                EXPECT_EQ(CallInt(setter, {0, entry, 1}), 0) << setter;
            // Setters are grouped by the type of their last argument, since these take a float and
            // the two above an int.
            for (int setter : {280, 282, 283})
                EXPECT_EQ(CallInt(setter, {0, entry, 0.5f}), 0) << setter;
            EXPECT_EQ(CallInt(281, {0, entry, 1.0f, 2.0f}), 0);
        }
        // A refused setter must not grow the list to make room for the entry.
        EXPECT_EQ(Model().m_backCGs.m_entries.size(), static_cast<std::size_t>(count));
    }
    // Entry 16 of the longer list is an entry like any other.
    EXPECT_EQ(CallInt(280, {0, 16, 0.25f}), 1);
    // The last pass left 20 entries, so index 16, refused in the first pass, now stores its value.
    EXPECT_EQ(CallFloat(272, {0, 16}), 0.25f);
}

TEST_F(BackgroundLibraryTest, EntrySettersReadBackThroughTheirGetters) {
    struct Case {
        int set, get;
        float value;
    };
    // 2.5 and -0.75 come back unchanged, so neither value is clamped to the range 0 to 1.
    for (const Case& c : {Case{280, 272, 0.5f}, Case{282, 275, 2.5f}, Case{283, 276, -0.75f}}) {
        EXPECT_EQ(CallInt(c.set, {0, 3, c.value}), 1) << c.set;
        EXPECT_EQ(CallFloat(c.get, {0, 3}), c.value) << c.get;
    }
    // The third position component stays 0.
    Model().m_backCGs.m_entries[3].m_z = 5.0f;
    // The 5 put into the third component would survive a setter that wrote only two, so 281 has to
    // write the 0 itself.
    EXPECT_EQ(CallInt(281, {0, 3, 12.0f, -7.5f}), 1);
    EXPECT_EQ(CallFloat(273, {0, 3}), 12.0f);
    EXPECT_EQ(CallFloat(274, {0, 3}), -7.5f);
    EXPECT_EQ(Model().m_backCGs.m_entries[3].m_z, 0.0f);

    EXPECT_EQ(CallInt(277, {0, 3}), 1);
    EXPECT_EQ(CallInt(284, {0, 3, 0}), 1);
    EXPECT_EQ(CallInt(277, {0, 3}), 0);
    // A non-zero value other than 1 reads back as 1.
    EXPECT_EQ(CallInt(284, {0, 3, 9}), 1);
    EXPECT_EQ(CallInt(277, {0, 3}), 1);

    // A name and a CG number exclude each other.
    Text name("sentinel");
    EXPECT_EQ(CallInt(279, {0, 3, 120}), 1);
    EXPECT_EQ(CallInt(271, {0, 3}), 120);
    EXPECT_EQ(CallInt(270, {0, 3, static_cast<IString*>(&name)}), 1);
    EXPECT_EQ(name.Value(), "");
    Text sky("sky");
    EXPECT_EQ(CallInt(278, {0, 3, static_cast<IString*>(&sky)}), 1);
    EXPECT_EQ(CallInt(271, {0, 3}), -1);
    EXPECT_EQ(CallInt(270, {0, 3, static_cast<IString*>(&name)}), 1);
    EXPECT_EQ(name.Value(), "sky");
    EXPECT_EQ(CallInt(279, {0, 3, 7}), 1);
    EXPECT_EQ(CallInt(270, {0, 3, static_cast<IString*>(&name)}), 1);
    EXPECT_EQ(name.Value(), "");

    // Only entry 3 changed.
    const sealengine::CBackCGEntry fresh;
    // Entry 2 is compared with a default-constructed entry, so the check still holds if the
    // defaults change.
    const sealengine::CBackCGEntry& other = Model().m_backCGs.m_entries[2];
    EXPECT_EQ(other.m_cgNumber, fresh.m_cgNumber);
    EXPECT_EQ(other.m_alpha, fresh.m_alpha);
    EXPECT_EQ(other.m_x, fresh.m_x);
}

TEST_F(BackgroundLibraryTest, SceneListsKeepTheirLengths) {
    struct Case {
        int set, get, length;
    };
    for (const Case& c : {Case{288, 287, 9}, Case{286, 285, 4}}) {
        SCOPED_TRACE(c.set);
        // Each index gets its own value, 0.5, 1.5, 2.5 and so on, and reading starts only after
        // the last write, so a write to the wrong index shows up.
        for (int index = 0; index < c.length; ++index)
            EXPECT_EQ(CallInt(c.set, {0, index, 0.5f + static_cast<float>(index)}), 1);
        for (int index = 0; index < c.length; ++index)
            EXPECT_EQ(CallFloat(c.get, {0, index}), 0.5f + static_cast<float>(index));
        for (int index : {-1, c.length, 1000}) {
            EXPECT_EQ(CallInt(c.set, {0, index, 3.0f}), 0) << index;
            EXPECT_EQ(CallFloat(c.get, {0, index}), 0.0f) << index;
        }
    }
    // The refused indexes, 1000 among them, must not have lengthened either list.
    EXPECT_EQ(Model().m_sceneList1.size(), 9u);
    EXPECT_EQ(Model().m_sceneList2.size(), 4u);
    EXPECT_EQ(Model().m_sceneList1[0], 0.5f);  // the occlusion colour's red
}

}  // namespace
}  // namespace scenelibtest
