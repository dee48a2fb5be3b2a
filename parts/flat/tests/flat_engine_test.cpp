/*
 * Checks where CFlatEngine finds animations and sound effects, how its cache shares them and how
 * it refuses bad data. A test writes loose files to Data/Flat or adds entries to the archive,
 * saves the archive, and only then calls Init, whose argument picks development mode. The
 * animations carry different frame rates, so the rate read back from a loaded object tells which
 * copy was used. Load hands its caller a reference, which the tests give back with Release.
 */
#include <algorithm>
#include <filesystem>

#include "foundation/memory/i_memory.h"
#include "parts/flat/flat_engine.h"
#include "parts/flat/tests/flat_cases.h"
#include "parts/flat/tests/flat_fixture.h"
#include "testing/ogg_vorbis_writer.h"
#include "testing/qpk_writer.h"
#include "testing/test_game.h"
#include "testing/wav_writer.h"
#include "testing/writer_support.h"

namespace partsengine::flattest {
namespace {

using namespace testsupport;

// An animation whose frame rate tells the copies apart.
FlatBytes Animation(int frameRate) {
    CFlatWriter w(6);
    FlatHeader h;
    h.version = 6;
    h.frameRate = frameRate;
    w.AddHeader(h);
    w.AddLibrary({w.Image("img", Png(2, 2, true))});
    w.AddTimeLine({{FlatGraphicLayer("img", 0, 3)}});
    return w.Build();
}

// Copies the writers' char output byte for byte; a negative char wraps modulo 256, so its bit
// pattern is kept.
FlatBytes ToBytes(const std::vector<char>& chars) {
    return FlatBytes(chars.begin(), chars.end());
}

// The "[debug]" lines naming a refused Flat file.
int RefusalLines(const std::string& err) {
    int lines = 0;
    const std::string marker = "[debug] " + std::string("フラットファイル【 ");
    // Counts occurrences of the marker, not line ends. Searching on from at + 1 keeps the same
    // match from being found again.
    for (std::size_t at = err.find(marker); at != std::string::npos; at = err.find(marker, at + 1))
        ++lines;
    return lines;
}

// Members are destroyed in reverse order, so the engine goes before the game folder that holds its
// files.
class FlatEngineTest : public FlatFixture {
protected:
    // The base SetUp comes first because it creates and registers the main system. The base folder
    // set here is reset by the base TearDown.
    void SetUp() override {
        FlatFixture::SetUp();
        ASSERT_TRUE(m_game.Ok());
        m_system.m_codeName = "game.vxb";
        filesystem::SetBaseFolderPath(m_game.GameSystem());
        std::filesystem::create_directories(m_game.GameHost("Data/Flat"));
    }

    // Keeps the case of the name as given, which the case-blind lookups depend on.
    void Loose(const std::string& name, const FlatBytes& bytes) {
        ASSERT_TRUE(WriteHostFile(m_game.GameHost("Data/Flat/" + name), bytes));
    }

    // Writes the entries added so far, so it belongs after the last Add and before Init.
    void SaveArchive() { ASSERT_TRUE(m_archive.Save(m_game.GameHost("gameFlat.qpk"))); }

    void Init(bool development) {
        // The mode is set first so that Init and the loads after it see the same value.
        m_system.m_debugMode = development;
        ASSERT_TRUE(m_engine.Init());
    }

    CTestGame m_game;
    CQPKWriter m_archive;
    CFlatEngine m_engine;
};

TEST_F(FlatEngineTest, WithoutAnArchiveFileInitSucceedsAndNothingLoads) {
    Init(false);
    EXPECT_EQ(m_engine.Load("walk"), nullptr);
    EXPECT_FALSE(m_engine.ExistsFlat("walk"));
    CFlatEngine unset;
    EXPECT_EQ(unset.Load("walk"), nullptr);
    // Starts with one byte so that the check for empty proves a failed call clears the buffer.
    std::vector<std::uint8_t> bytes{1};
    EXPECT_FALSE(unset.LoadSoundEffect("walk", bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(FlatEngineTest, DevelopmentModeReadsLooseFilesFirstWhateverTheirCase) {
    Loose("Walk.Flat", Animation(11));
    Loose("dance.flat", Animation(12));
    // "walk" is both loose and archived, so rate 11 rather than 21 shows that the loose copy wins.
    // "run" is only archived and shows the fallback.
    m_archive.Add("walk", Animation(21));
    m_archive.Add("run", Animation(22));
    SaveArchive();

    Init(true);
    for (const auto& [name, rate] :
         std::vector<std::pair<std::string, int>>{{"WALK", 11}, {"DANCE.flat", 12}, {"run", 22}}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(m_engine.ExistsFlat(name));
        CFlatData* data = m_engine.Load(name);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetFrameRate(), rate);
        data->Release();
    }
    EXPECT_FALSE(m_engine.ExistsFlat("jump"));

    // Out of development mode only the archive counts.
    m_engine.Release();
    Init(false);
    CFlatData* walk = m_engine.Load("Walk.flat");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetFrameRate(), 21);
    walk->Release();
    EXPECT_EQ(m_engine.Load("dance"), nullptr);
    EXPECT_FALSE(m_engine.ExistsFlat("dance"));
}

TEST_F(FlatEngineTest, NamesThatLeaveTheFlatFolderReadNothingThere) {
    // Real files lie where the names would lead, such as Data/x.flat for "../x" seen from
    // Data/Flat. A null result therefore can't be explained by the target not existing.
    ASSERT_TRUE(WriteHostFile(m_game.GameHost("Data/x.flat"), Animation(5)));
    ASSERT_TRUE(WriteHostFile(m_game.GameHost("x.flat"), Animation(5)));
    ASSERT_TRUE(
        WriteHostFile(m_game.GameHost("Data/x.wav"), ToBytes(BuildWav({}, MakeTonePcm(2, 44100, 16, 8)))));
    SaveArchive();
    Init(true);
    for (const std::string name : {"..\\x", "../x", "..\\..\\x.flat", "\\x"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(m_engine.ExistsFlat(name));
        EXPECT_EQ(m_engine.Load(name), nullptr);
        std::vector<std::uint8_t> bytes;
        EXPECT_FALSE(m_engine.LoadSoundEffect(CFlatEngine::MakeKey(name), bytes));
    }
}

TEST_F(FlatEngineTest, TheCacheSharesAnAnimationUntilOnlyItHoldsIt) {
    m_archive.Add("walk", Animation(1));
    m_archive.Add("run", Animation(2));
    SaveArchive();
    Init(false);
    CFlatData* first = m_engine.Load("walk");
    ASSERT_NE(first, nullptr);
    CFlatData* second = m_engine.Load("WALK");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetRefCount(), 3);  // the cache and two callers
    first->Release();
    second->Release();
    EXPECT_EQ(m_engine.GetCacheSize(), 1u);
    // After both callers let go, only the cache's own reference is left on "walk". Loading "run"
    // evicts it, so the size stays 1 instead of growing to 2.
    CFlatData* run = m_engine.Load("run");  // drops "walk"
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(m_engine.GetCacheSize(), 1u);
    CFlatData* again = m_engine.Load("walk");
    ASSERT_NE(again, nullptr);
    // One reference for the cache and one for this caller. "run" is still held by its caller, so
    // this load doesn't evict it and the size becomes 2.
    EXPECT_EQ(again->GetRefCount(), 2);
    EXPECT_EQ(m_engine.GetCacheSize(), 2u);
    again->Release();
    run->Release();
    m_engine.Release();
    EXPECT_EQ(m_engine.GetCacheSize(), 0u);
}

TEST_F(FlatEngineTest, SoundEffectsComeFromTheArchiveOrLooseWavBeforeOgg) {
    const FlatBytes wav = ToBytes(BuildWav({}, MakeTonePcm(2, 44100, 16, 16)));
    const FlatBytes ogg = ToBytes(BuildOggVorbis(1, 22050, MakeToneSamples(1, 22050, 256)));
    m_archive.Add("walk", Animation(1));
    m_archive.Add(Sjis("walk／効果音"), ogg);
    m_archive.Add("run", Animation(2));
    m_archive.Add("hop", Animation(3));
    m_archive.Add(Sjis("hop／効果音"), FlatBytes{});
    m_archive.Add("still", Animation(4));
    SaveArchive();
    Loose("Run.flat", Animation(2));
    Loose("run.OGG", ogg);
    Loose("RUN.wav", wav);
    Loose("sway.flat", Animation(5));
    Loose("sway.ogg", ogg);

    Init(true);
    const auto effect = [&](const std::string& name) {
        CFlatData* data = m_engine.Load(name);
        // The marker byte 0xEE survives only when Load returns null. An animation without an
        // effect gives an empty vector instead, so the two outcomes stay apart.
        FlatBytes bytes{0xEE};
        if (data && data->GetSound("")) {
            IMemory* sound = data->GetSound("");
            // The bytes are copied out before Release, after which the sound's buffer may be gone.
            bytes.assign(sound->GetBuffer(), sound->GetBuffer() + sound->GetSize());
        } else if (data) {
            bytes.clear();
        }
        if (data)
            data->Release();
        return bytes;
    };
    EXPECT_EQ(effect("walk"), ogg);
    EXPECT_EQ(effect("run"), wav);
    EXPECT_EQ(effect("sway"), ogg);
    EXPECT_EQ(effect("still"), FlatBytes{});  // no effect: no failure
    // Capturing starts only here, so output from the four loads above isn't counted.
    testing::internal::CaptureStderr();
    EXPECT_EQ(effect("hop"), FlatBytes{0xEE});  // an empty effect fails the load
    EXPECT_EQ(RefusalLines(testing::internal::GetCapturedStderr()), 1);
}

TEST_F(FlatEngineTest, AFileThatDoesNotParseGivesNullAndOneDebugLine) {
    Loose("broken.flat", {'M', 'T', 'L', 'C', 8, 0, 0, 0, 1});
    Init(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_engine.Load("broken"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(RefusalLines(err), 1);
    EXPECT_NE(err.find("broken"), std::string::npos) << err;
    // The message must give the tag and its offset as well as the file name.
    EXPECT_NE(err.find("MTLC @ 0"), std::string::npos) << err;
    EXPECT_EQ(m_engine.GetCacheSize(), 0u);
}

TEST_F(FlatEngineTest, EveryHostileFileLoadsAsNullWithOneDebugLine) {
    const auto files = HostileFiles();
    // Entries are named by index, such as "hostile0", while the case's title serves only the
    // trace.
    for (std::size_t i = 0; i < files.size(); ++i)
        m_archive.Add("hostile" + std::to_string(i), files[i].second);
    SaveArchive();
    Init(false);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].first);
        // A new capture per file ties the count of one line to that file alone.
        testing::internal::CaptureStderr();
        EXPECT_EQ(m_engine.Load("hostile" + std::to_string(i)), nullptr);
        EXPECT_EQ(RefusalLines(testing::internal::GetCapturedStderr()), 1);
    }
    EXPECT_EQ(m_engine.GetCacheSize(), 0u);
}

}  // namespace
}  // namespace partsengine::flattest
