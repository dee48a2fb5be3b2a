/*
 * Checks the Flat parser against files built in memory. Valid files for the different versions go
 * through Parse and are compared field by field with what was written, including the defaults for
 * fields an older version lacks. Damaged files, and a valid one cut at each possible length, must
 * be refused with a false result. The fixture's Parse hands back the data object even on failure,
 * so that its error text can be read.
 */
#include <cmath>
#include <cstring>
#include <functional>

#include "foundation/memory/i_memory.h"
#include "foundation/contracts/surface_interface.h"
#include "parts/flat/flat_emitter_data.h"
#include "parts/flat/flat_key_data_graphic.h"
#include "parts/flat/flat_key_data_script.h"
#include "parts/flat/flat_key_data_sound.h"
#include "parts/flat/flat_layer_data.h"
#include "parts/flat/flat_stop_motion_data.h"
#include "parts/flat/flat_time_line_data.h"
#include "parts/flat/tests/flat_cases.h"
#include "parts/flat/tests/flat_fixture.h"
#include "testing/writer_support.h"

namespace partsengine::flattest {
namespace {

using namespace testsupport;

// A small valid file of every chunk kind, for the truncations.
FlatBytes SmallFile() {
    CFlatWriter w(6);
    w.AddHeader();
    FlatEmitter emitter;
    emitter.resource = "img";
    // One entry of each kind the library tests use: image, sound, stop motion, emitter and
    // timeline. A cut can then fall inside each of these records.
    w.AddLibrary({w.Image("img", Png(2, 2, true)), CFlatWriter::Sound("se", {1, 2, 3}),
                  CFlatWriter::StopMotion("sm", {"img", 2, 1}), w.Emitter("em", emitter),
                  w.TimeLineEntry("tl", {{FlatGraphicLayer("img", 0, 2)}})});
    // The main timeline likewise mixes a graphic, a sound and a script layer, so the cuts also
    // pass through its packed body.
    w.AddTimeLine({{FlatGraphicLayer("tl", 0, 3), SoundLayer({0, 2}), ScriptLayer({{1, {2, 0}}})}});
    return w.Build();
}

// Table driven: each case builds its bytes in make and looks at the parsed data in check, and the
// loop at the end runs them all the same way. A new layout rule needs only a new row.
TEST_F(FlatFixture, ParsesHeadersLibraryAndTimeLinesAsEachVersionLaysThemOut) {
    struct Case {
        const char* what;
        std::function<FlatBytes()> make;
        std::function<void(CFlatData&)> check;
    };
    const std::vector<Case> cases = {
        {"header and library only, version 0 image decoded whole",
         [] {
             CFlatWriter w(0);
             FlatHeader h;
             // The short header form belongs to version 0, so the header fields set below must all
             // be found in that layout.
             h.longForm = false;
             h.version = 0;
             h.frameRate = 30;
             h.viewWidth = 800;
             h.viewHeight = 600;
             h.cameraDistance = 12.5f;
             h.viewWidthMetres = 4.0f;
             h.partWidth = 11;
             h.partHeight = 13;
             w.AddHeader(h);
             w.AddLibrary({w.Image("img", Png(3, 5, true))});
             return w.Build();
         },
         [](CFlatData& d) {
             // Without a main timeline there is no end frame either, and -1 stands for that.
             EXPECT_EQ(d.GetMainTimeLine(), nullptr);
             EXPECT_EQ(d.GetEndFrame(), -1);
             EXPECT_EQ(d.GetFrameRate(), 30);
             EXPECT_FLOAT_EQ(d.GetSecondsPerFrame(), 1.0f / 30);
             EXPECT_EQ(d.GetViewWidth(), 800);
             EXPECT_EQ(d.GetViewHeight(), 600);
             EXPECT_FLOAT_EQ(d.GetCameraDistance(), 12.5f);
             // 800 pixels over 4 metres give 200 pixels per metre, and the inverse is 0.005.
             EXPECT_FLOAT_EQ(d.GetPixelsPerMetre(), 200.0f);
             EXPECT_FLOAT_EQ(d.GetMetresPerPixel(), 0.005f);
             EXPECT_EQ(d.GetPartWidth(), 11);
             EXPECT_EQ(d.GetPartHeight(), 13);
             // Nothing can be counted without a main timeline, and the result is 1. A main
             // timeline without graphic layers gives 0 instead, as a later case shows.
             EXPECT_EQ(d.GetSpriteLayerCount(), 1);
             ASSERT_TRUE(d.HasImage("img"));
             EXPECT_FALSE(d.IsMipmapped(d.GetImage("img")));
             // Started at -1 so that a call which writes nothing can't pass.
             int w = -1, h = -1;
             d.GetImageSize("img", w, h);
             EXPECT_EQ(w, 3);
             EXPECT_EQ(h, 5);
         }},
        {"version 1 reads the mipmap flag first; only 1 counts",
         [] {
             return WithEntries(1, [](const CFlatWriter& w) {
                 // The last argument is the mipmap flag. A 2 must read as off, so the parser
                 // compares with 1 and doesn't test for nonzero.
                 return std::vector<FlatEntry>{w.Image("on", Png(2, 2, true), 1),
                                               w.Image("two", Png(2, 2, true), 2)};
             });
         },
         [](CFlatData& d) {
             EXPECT_TRUE(d.IsMipmapped(d.GetImage("on")));
             EXPECT_FALSE(d.IsMipmapped(d.GetImage("two")));
             EXPECT_FALSE(d.IsMipmapped(nullptr));
         }},
        {"a '/' name is found with '\\' and stored so; kind 3 ignored and its name free; stop motion",
         [] {
             return WithEntries(3, [](const CFlatWriter& w) {
                 return std::vector<FlatEntry>{
                     FlatEntry{"free", 3, {9}, {}, {}, {}}, w.Image("dir/img", Png(6, 4, false)),
                     CFlatWriter::Sound("free", {5, 6}), CFlatWriter::StopMotion("seq", {"dir/img", 3, 2})};
             });
         },
         [](CFlatData& d) {
             EXPECT_TRUE(d.HasImage("dir\\img"));
             // Lookups normalise their argument too, so both spellings must lead to the same
             // image. Letter case still counts, as the next check shows.
             EXPECT_EQ(d.GetImage("dir/img"), d.GetImage("dir\\img"));
             EXPECT_FALSE(d.HasImage("DIR\\img"));
             // The leftover "x" shows that the list is replaced and not appended to.
             std::vector<std::string> names{"x"};
             d.GetImageNameList(names);
             EXPECT_EQ(names, std::vector<std::string>{"dir\\img"});
             d.GetSoundNameList(names);
             EXPECT_EQ(names, std::vector<std::string>{"free"});
             ASSERT_TRUE(d.HasStopMotion("seq"));
             EXPECT_EQ(d.GetStopMotion("seq")->m_framesPerImage, 3);
             EXPECT_EQ(d.GetStopMotion("seq")->m_playMode, 2);
             int w = 0, h = 0;
             // A stop motion has no size of its own here: it reports that of its image, 6 x 4.
             d.GetImageSize("seq", w, h);
             EXPECT_EQ(w, 6);
             EXPECT_EQ(h, 4);
             // An unknown name must leave both outputs as they were.
             w = h = 7;
             d.GetImageSize("none", w, h);
             EXPECT_EQ(w, 7);
             EXPECT_EQ(d.GetSound("free")->GetSize(), 2);
         }},
        {"a later FLAT overwrites; other chunks and a FLAT of another size are skipped by their size",
         [] {
             CFlatWriter w(7);
             FlatHeader first;
             first.frameRate = 10;
             first.spriteLayers = 4;
             w.AddHeader(first);
             // 40 bytes isn't a header size, so this chunk must be stepped over. Its filler bytes
             // would show up in the header fields if it were read.
             w.AddChunk("FLAT", FlatBytes(40, 0xEE));
             w.AddChunk("ABCD", FlatBytes(12, 0xFF));
             w.AddChunk("FLA", FlatBytes(8, 0xFF));
             // Copied from the first header, so the sprite layer count of 4 appears in both.
             FlatHeader second = first;
             second.frameRate = 0;           // no infinite seconds per frame
             second.viewWidthMetres = 0.0f;  // nor pixels per metre
             w.AddHeader(second);
             return w.Build();
         },
         [](CFlatData& d) {
             EXPECT_EQ(d.GetFrameRate(), 0);
             EXPECT_EQ(d.GetSecondsPerFrame(), 0.0f);
             EXPECT_EQ(d.GetPixelsPerMetre(), 0.0f);
             EXPECT_EQ(d.GetMetresPerPixel(), 0.0f);
             // Version 7 takes this count from the header, although the file has no timeline that
             // could be counted.
             EXPECT_EQ(d.GetSpriteLayerCount(), 4);
             EXPECT_EQ(d.GetVersion(), 7);
         }},
        {"a second MTLC replaces the first; version 6 counts graphic layers through nested timelines",
         [] {
             CFlatWriter w(6);
             FlatHeader h;
             h.version = 6;
             // A decoy: version 6 works the count out for itself, so 50 must not come back.
             h.spriteLayers = 50;
             w.AddHeader(h);
             w.AddLibrary(
                 {w.Image("img", Png(2, 2, true)),
                  w.TimeLineEntry("pair", {{FlatGraphicLayer("img", 0, 1), FlatGraphicLayer("img", 0, 1)}})});
             // This timeline would end at frame 99, so an end frame of 14 proves that the next one
             // replaced it entirely.
             w.AddTimeLine({{FlatGraphicLayer("img", 0, 100)}});
             w.AddTimeLine(
                 {{FlatGraphicLayer("pair", 0, 2), SoundLayer({1}), FlatGraphicLayer("img", 10, 5)}});
             return w.Build();
         },
         [](CFlatData& d) {
             // "pair" counts as its own 2 layers and the direct image as 1, which makes 3. The
             // sound layer and the root sound layer add nothing.
             EXPECT_EQ(d.GetSpriteLayerCount(), 3);
             ASSERT_NE(d.GetMainTimeLine(), nullptr);
             const auto& layers = d.GetMainTimeLine()->GetLayers();
             ASSERT_EQ(layers.size(), 4u);  // the root sound layer last
             // The layer that starts at 10 with 5 frames ends at 10 + 5 - 1 = 14, later than the
             // others.
             EXPECT_EQ(d.GetEndFrame(), 14);
             const CFlatLayerData* span = layers[2];
             // Keys are looked up by timeline frame, not by offset into the layer: 10 to 14 exist,
             // and the frames on either side give null.
             ASSERT_EQ(span->m_graphicKeys.size(), 5u);
             EXPECT_EQ(span->GetGraphicKey(9), nullptr);
             EXPECT_EQ(span->GetGraphicKey(10)->m_x, 10.0f);
             EXPECT_EQ(span->GetGraphicKey(14)->m_x, 14.0f);
             EXPECT_EQ(span->GetGraphicKey(15), nullptr);
             const CFlatLayerData* root = layers[3];
             EXPECT_EQ(root->m_kind, CFlatLayerData::kKindSound);
             EXPECT_EQ(root->m_layerName, Sjis("ルートサウンドレイヤ"));
             EXPECT_EQ(root->m_resourceName, "");
             EXPECT_EQ(root->m_startFrame, 0);
             EXPECT_EQ(root->m_frameCount, 1);
             ASSERT_NE(root->GetSoundKey(0), nullptr);
             EXPECT_EQ(root->GetSoundKey(0)->GetKind(), 1);
             // Only the main timeline gets the root sound layer; a library timeline keeps just the
             // layers of the file.
             EXPECT_EQ(d.GetTimeLine("pair")->GetLayers().size(), 2u);  // no root layer
         }},
        {"a layer count with its top bit set is an empty timeline; script and sound keys",
         [] {
             CFlatWriter w(3);
             w.AddHeader();
             FlatTimeLine empty;
             // Read as a signed integer this is negative, so the layer loop doesn't run at all.
             empty.layerCount = 0x80000005u;
             w.AddLibrary({w.TimeLineEntry("empty", empty)});
             // In a command list 2 sets the stop flag, 1 takes the next value as the jump target
             // and 0 ends the list; a 3 changes neither. The first key therefore stops and jumps
             // to 7, and the second does nothing.
             w.AddTimeLine({{ScriptLayer({{4, {2, 1, 7, 0}}, {6, {3, 0}}}), SoundLayer({3, 1}),
                             FlatLayer{"other", "x", 9, 20, 3, {}, {}, {}, {}}}});
             return w.Build();
         },
         [](CFlatData& d) {
             EXPECT_TRUE(d.GetTimeLine("empty")->GetLayers().empty());
             EXPECT_EQ(d.GetTimeLine("empty")->GetEndFrame(), -1);
             const auto& layers = d.GetMainTimeLine()->GetLayers();
             const CFlatKeyDataScript* jump = layers[0]->GetScriptKey(4);
             ASSERT_NE(jump, nullptr);
             EXPECT_EQ(jump->m_stop, 1);
             EXPECT_EQ(jump->m_jumpTarget, 7);
             EXPECT_EQ(jump->GetKind(), 2);
             EXPECT_EQ(layers[0]->GetScriptKey(6)->m_stop, 0);
             // -1 means that the key has no jump.
             EXPECT_EQ(layers[0]->GetScriptKey(6)->m_jumpTarget, -1);
             // The sound frames were written as 3, then 1, so keys needn't come in ascending
             // order.
             EXPECT_EQ(layers[1]->m_soundKeys.size(), 2u);
             EXPECT_EQ(d.GetEndFrame(), 22);  // the other kind's span counts too
             EXPECT_EQ(d.GetSpriteLayerCount(), 0);
         }},
        {"a key count with its top bit set means no keys",
         [] {
             FlatLayer sound = SoundLayer({});
             // Like the layer count, a key count is signed when read, and a negative one reads no
             // keys.
             sound.keyCount = 0x80000001u;
             return WithTimeLine(5, {{sound}});
         },
         [](CFlatData& d) { EXPECT_TRUE(d.GetMainTimeLine()->GetLayers()[0]->m_soundKeys.empty()); }},
        {"a chain 10 deep with two uses a level counts 1024 layers", [] { return NestedChain(10); },
         [](CFlatData& d) { EXPECT_EQ(d.GetSpriteLayerCount(), 1024); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        FlatDataPtr data = Parse(c.make(), &ok);
        // A failure here leaves the whole test, so later cases don't run. An ASSERT inside a check
        // leaves only that check.
        ASSERT_TRUE(ok) << data->GetError();
        c.check(*data);
    }
}

TEST_F(FlatFixture, GraphicKeysReadEveryFieldInEveryVersion) {
    for (int version : {0, 1, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(version);
        // The layer starts at 3 with one frame, so its single key must be found under frame 3.
        FlatLayer layer = FlatGraphicLayer("img", 3, 1);
        FlatGraphicKey& k = layer.keys[0];
        // The values differ almost everywhere, so that two swapped fields show up. The position is
        // whole because the older versions store it as integers, and the fraction would be lost
        // there.
        k = FlatGraphicKey{
            -12.0f, 34.0f, 1.5f, 2.5f, {10.0f, 20.0f, 30.0f}, {1, 2, 3}, {4, 5, 6}, 7, {8, 9, 10, 11}, 12,
            13,     14,    1,    2};
        const FlatBytes file = WithTimeLine(version, {{layer}});
        bool ok = false;
        FlatDataPtr data = Parse(file, &ok);
        ASSERT_TRUE(ok) << data->GetError();
        const CFlatKeyDataGraphic* key = data->GetMainTimeLine()->GetLayers()[0]->GetGraphicKey(3);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->GetKind(), 0);
        EXPECT_EQ(key->m_x, -12.0f);
        EXPECT_EQ(key->m_y, 34.0f);
        EXPECT_EQ(key->m_scaleX, 1.5f);
        EXPECT_EQ(key->m_scaleY, 2.5f);
        EXPECT_EQ(key->m_rotationX, 10.0f);
        EXPECT_EQ(key->m_rotationY, 20.0f);
        EXPECT_EQ(key->m_rotationZ, 30.0f);
        EXPECT_EQ(key->m_addRed, 1);
        EXPECT_EQ(key->m_addGreen, 2);
        EXPECT_EQ(key->m_addBlue, 3);
        EXPECT_EQ(key->m_multiplyRed, 4);
        EXPECT_EQ(key->m_multiplyGreen, 5);
        EXPECT_EQ(key->m_multiplyBlue, 6);
        EXPECT_EQ(key->m_alpha, 7);
        EXPECT_EQ(key->m_clipX, 8);
        EXPECT_EQ(key->m_clipY, 9);
        EXPECT_EQ(key->m_clipWidth, 10);
        EXPECT_EQ(key->m_clipHeight, 11);
        EXPECT_EQ(key->m_drawFilter, 12);
        EXPECT_EQ(key->m_originX, 13);
        EXPECT_EQ(key->m_originY, 14);
        EXPECT_EQ(key->m_flipVertical, 1);
        EXPECT_EQ(key->m_flipHorizontal, 0);  // only 1 is on
    }
    // Before version 5 the position is two ints.
    FlatLayer layer = FlatGraphicLayer("img", 0, 1);
    // The same layer is written for the versions on either side of the change: version 4 drops the
    // fraction and gives 2, version 5 keeps 2.75.
    layer.keys[0].x = 2.75f;
    FlatDataPtr v4 = Parse(WithTimeLine(4, {{layer}}));
    FlatDataPtr v5 = Parse(WithTimeLine(5, {{layer}}));
    EXPECT_EQ(v4->GetMainTimeLine()->GetLayers()[0]->GetGraphicKey(0)->m_x, 2.0f);
    EXPECT_EQ(v5->GetMainTimeLine()->GetLayers()[0]->GetGraphicKey(0)->m_x, 2.75f);
}

TEST_F(FlatFixture, EmitterRecordsReadFieldByFieldAsEachVersionLaysThemOut) {
    // Each field gets a value unlike its default, so a field that was skipped or read from the
    // wrong place shows. The same record is then written for all versions, and the expectations
    // say which ones carry the field.
    FlatEmitter e;
    e.resource = "spark";
    e.originPosition = 7;
    e.shape = 3;
    e.shapeSizeA = 1.25f;
    e.shapeSizeB = 2.25f;
    e.particleCount = 40;
    // Life, mass, drag and the fade lengths are powers of two, so their reciprocals are exact and
    // can be compared with plain equality: 1 / 8 is 0.125.
    e.life = 8;
    e.scale = {1, 2, 3, 4, 5, 6};
    e.scaleRandom = {11, 12, 13, 14, 15, 16};
    e.scaleSharedRandom = 1;
    e.directionMode = 4;
    e.direction = {0.5f, 0.25f, 0.125f};
    e.spreadAngle = 33.0f;
    e.followMode = 2;
    e.positionMode = 1;
    e.inherit = {21, 22, 23, 24, 25, 26, 27, 28};
    e.initialSpeed = 3.5f;
    e.acceleration = -1.5f;
    e.extraDistance = 4.5f;
    e.extraDistanceExponent = 2.0f;
    e.speedRandom = 17.0f;
    e.gravity = 1;
    e.mass = 4.0f;
    e.drag = 8.0f;
    e.alignToDirection = 1;
    e.rotation = {31, 32, 33, 34, 35, 36};
    e.rotationRandom = {41, 42, 43, 44, 45, 46};
    e.rotationSharedRandom = 1;
    e.fadeInFrames = 2;
    e.fadeOutFrames = 4;
    e.drawFilter = 3;
    e.randomSeed = 99;
    e.pathMode = 2;
    e.pathTarget = {7.0f, 8.0f, 9.0f};
    e.pathImage = "path";
    for (int version : {0, 1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(version);
        bool ok = false;
        FlatDataPtr data = Parse(
            WithEntries(version,
                        [&](const CFlatWriter& w) { return std::vector<FlatEntry>{w.Emitter("em", e)}; }),
            &ok);
        ASSERT_TRUE(ok) << data->GetError();
        // Found by its entry name; the resource checked below is the image the particles use.
        const CFlatEmitterData* r = data->GetEmitter("em");
        ASSERT_NE(r, nullptr);
        using A6 = std::array<float, 6>;
        EXPECT_EQ(r->m_resourceName, "spark");
        // Version 0 doesn't carry this field, and the parser puts 5 in its place.
        EXPECT_EQ(r->m_originPosition, version > 0 ? 7 : 5);
        EXPECT_EQ(r->m_shape, 3);
        EXPECT_EQ(r->m_shapeSizeA, 1.25f);
        EXPECT_EQ(r->m_shapeSizeB, 2.25f);
        EXPECT_EQ(r->m_particleCount, 40);
        EXPECT_EQ(r->m_life, 8);
        EXPECT_EQ(r->m_lifeReciprocal, 0.125f);
        EXPECT_EQ(r->m_scale, (A6{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(r->m_scaleRandom, version > 0 ? (A6{11, 12, 13, 14, 15, 16}) : A6{});
        // The shared random flags come in with version 6; earlier versions read as 0.
        EXPECT_EQ(r->m_scaleSharedRandom, version > 5 ? 1 : 0);
        EXPECT_EQ(r->m_directionMode, 4);
        EXPECT_EQ(r->m_directionX, 0.5f);
        EXPECT_EQ(r->m_directionY, 0.25f);
        EXPECT_EQ(r->m_directionZ, 0.125f);
        EXPECT_EQ(r->m_spreadAngle, 33.0f);
        EXPECT_EQ(r->m_followMode, 2);
        // Carried from version 3 on. Before that the value is 2, not 0, so clearing the record
        // would not be enough.
        EXPECT_EQ(r->m_positionMode, version > 2 ? 1 : 2);
        using A8 = std::array<int, 8>;
        // The eight inherit values, the speed randomness and the alignment flag all begin with
        // version 2 and are zero in older files.
        EXPECT_EQ(r->m_inherit, version > 1 ? (A8{21, 22, 23, 24, 25, 26, 27, 28}) : A8{});
        EXPECT_EQ(r->m_initialSpeed, 3.5f);
        EXPECT_EQ(r->m_acceleration, -1.5f);
        EXPECT_EQ(r->m_extraDistance, 4.5f);
        EXPECT_EQ(r->m_extraDistanceExponent, 2.0f);
        EXPECT_EQ(r->m_speedRandom, version >= 2 ? 17.0f : 0.0f);
        EXPECT_EQ(r->m_gravity, 1);
        EXPECT_EQ(r->m_mass, 4.0f);
        EXPECT_EQ(r->m_massReciprocal, 0.25f);
        EXPECT_EQ(r->m_drag, 8.0f);
        EXPECT_EQ(r->m_dragReciprocal, 0.125f);
        EXPECT_EQ(r->m_alignToDirection, version > 1 ? 1 : 0);
        EXPECT_EQ(r->m_rotation, (A6{31, 32, 33, 34, 35, 36}));
        EXPECT_EQ(r->m_rotationRandom, version > 0 ? (A6{41, 42, 43, 44, 45, 46}) : A6{});
        EXPECT_EQ(r->m_rotationSharedRandom, version > 5 ? 1 : 0);
        EXPECT_EQ(r->m_fadeInFrames, 2);
        EXPECT_EQ(r->m_fadeInReciprocal, 0.5f);
        EXPECT_EQ(r->m_fadeOutFrames, 4);
        EXPECT_EQ(r->m_fadeOutReciprocal, 0.25f);
        EXPECT_EQ(r->m_drawFilter, 3);
        EXPECT_EQ(r->m_randomSeed, 99);
        EXPECT_EQ(r->m_pathMode, 2);
        EXPECT_EQ(r->m_pathTargetX, 7.0f);
        EXPECT_EQ(r->m_pathTargetY, 8.0f);
        EXPECT_EQ(r->m_pathTargetZ, 9.0f);
        EXPECT_EQ(r->m_pathImageName, "path");
    }
}

TEST_F(FlatFixture, InfoTextIsBuiltOnceFromTheHeaderSoundsAndImages) {
    CFlatWriter w(4);
    FlatHeader h;
    h.version = 4;
    h.frameRate = 24;
    h.viewWidth = 640;
    h.viewHeight = 360;
    h.cameraDistance = 20.0f;
    h.viewWidthMetres = 8.0f;
    h.partWidth = 300;
    h.partHeight = 200;
    w.AddHeader(h);
    // The images are written as wide, then face, while the expected text lists face first: the
    // listing goes by name and not by file order.
    w.AddLibrary({w.Image("wide", Png(100, 30, false)), w.Image("face", Png(64, 32, true), 1),
                  CFlatWriter::Sound("step", {1, 2, 3, 4})});
    w.AddTimeLine({{FlatGraphicLayer("face", 0, 12)}});
    bool ok = false;
    FlatDataPtr data = Parse(w.Build(), &ok);
    ASSERT_TRUE(ok) << data->GetError();
    const std::uint8_t effect[] = {9};
    // A sound with an empty name is accepted and counted, which brings the total in the text to 2.
    ASSERT_TRUE(data->AddSound("", effect, 1));
    // Derived values in the text: 640 pixels over 8 metres are 80 pixels per metre, and 12 frames
    // from 0 end at 11. The texture sizes match 4 bytes a pixel: 64 x 32 is 8 kb, plus half for
    // mipmaps makes 12, and 100 x 30 rounded up to 128 x 32 is 16, together 28.
    const std::string expected = Sjis(
        "FPS\n > 24\n\n"
        "ビューサイズ (px)\n > [640, 360]\n\n"
        "カメラからの距離 (m)\n > 20.000000\n\n"
        "１ｍのピクセル数\n > 80.000000\n\n"
        "パーツとしてのサイズ (px)\n > [300, 200]\n\n"
        "終了フレーム\n > 11\n\n"
        "サウンド数\n > 2\n\n"
        "テクスチャ数\n > 2枚 28.000000 kb\n\n"
        " >> face [64 x 32]\n >> αマップあり ミップマップあり\n >> 12.000000 kb\n\n"
        " >> wide [100 x 30]\n >> αマップなし ミップマップなし\n >> 16.000000 kb\n\n");
    EXPECT_EQ(data->GetInfoText(), expected);
    // The sound is really added, yet the text must still give the old count, because it was built
    // by the first call.
    ASSERT_TRUE(data->AddSound("later", effect, 1));
    EXPECT_EQ(data->GetInfoText(), expected);  // kept from the first call
    // A sound of size 0 is refused.
    EXPECT_FALSE(data->AddSound("none", effect, 0));
}

TEST_F(FlatFixture, DamagedAndHostileFilesAreRefusedWithAReason) {
    for (const auto& [what, bytes] : HostileFiles()) {
        SCOPED_TRACE(what);
        // Preset to true, the opposite of what is expected, so that a result that was never
        // written counts as a failure.
        bool ok = true;
        FlatDataPtr data = Parse(bytes, &ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(data->GetError().empty());
    }
    FlatDataPtr data(new CFlatData());
    // A null pointer with a size and a valid pointer with size 0 are refused separately, since
    // each check could be missing without the other noticing.
    EXPECT_FALSE(data->Parse(nullptr, 10));
    const std::uint8_t byte = 0;
    EXPECT_FALSE(data->Parse(&byte, 0));
}

TEST_F(FlatFixture, EveryTruncationOffAChunkBoundaryIsRefused) {
    const FlatBytes file = SmallFile();
    bool ok = false;
    FlatDataPtr whole = Parse(file, &ok);
    // The whole file has to parse first, or the refusals below would prove nothing.
    ASSERT_TRUE(ok) << whole->GetError();
    // The format has no signature or total size: a file cut between chunks is
    // a shorter valid file.
    std::vector<std::size_t> boundaries;
    // Walks the chunks as 4 bytes of name, 4 bytes of size and then the data, with nothing between
    // one chunk and the next. The size is copied out because it need not be aligned.
    for (std::size_t at = 0; at < file.size();) {
        boundaries.push_back(at);
        std::uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4);
        at += 8 + size;
    }
    // Starts at 1, as empty input has its own check, and stops short of the full length, which was
    // parsed above.
    for (std::size_t cut = 1; cut < file.size(); ++cut) {
        const bool boundary = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
        FlatDataPtr data =
            Parse(FlatBytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)), &ok);
        // Compared both ways: a cut on a boundary must parse, and a cut anywhere else must fail.
        EXPECT_EQ(ok, boundary) << "cut at " << cut << ": " << data->GetError();
    }
}

TEST_F(FlatFixture, ALibraryWithoutTheDecoderFails) {
    // Makes the system report the decoder interface as missing. The library below holds only a
    // sound, so the parse must fail even though no image needs decoding.
    m_system.m_missing.push_back(decodecg::kIID_IDecodeCG2);
    bool ok = true;
    FlatDataPtr data =
        Parse(WithEntries(
                  6, [](const CFlatWriter&) { return std::vector<FlatEntry>{CFlatWriter::Sound("s", {1})}; }),
              &ok);
    EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace partsengine::flattest
