/*
 * Checks the effect's text format in both directions and the loading of effects through the
 * resource manager. The read tests feed UTF-8 texts, converted to Shift-JIS, to Read and compare
 * members, reports and the revision. The save tests compare the written bytes with a text built
 * separately by FullText, then read it back and write it again. The load tests put archives or
 * loose files into a temporary folder and go through CResourceManager. The error queue is global,
 * so it has to be emptied before each action whose reports are compared.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/contracts/debug_mode_interface.h"
#include "foundation/files/file_functions.h"
#include "foundation/text/sjis_literal.h"
#include "testing/qdr_writer.h"
#include "testing/temp_folder.h"
#include "testing/wav_writer.h"

namespace {

using common::SJ;
using sealengine::CEmitter;
using sealengine::CParticleEffect;
using sealengine::InterpolationType;

// The reports queued by the engine's error report (nothing here runs on the
// engine's window thread), taken and cleared.
std::vector<std::string> TakeMessages() {
    std::vector<std::string> messages;
    // Swapping with an empty vector takes the reports and clears the queue in one step.
    messages.swap(sealengine::g_errorQueue);
    return messages;
}

// Empties the queue first, so what TakeMessages returns afterwards comes from this text alone. The
// text must already be Shift-JIS.
bool ReadText(CParticleEffect& effect, const std::string& text) {
    TakeMessages();
    return effect.Read(text.data(), text.size());
}

// Wraps entries in a complete object named "a". The result is still UTF-8, so callers pass it
// through SJ.
std::string Object(const std::string& entries) {
    return "オブジェクト \"a\" = { " + entries + " }";
}

TEST(ParticleEffectReadTest, TextsGiveMembersOrMessages) {
    const std::string objectFailed = "オブジェクトの読み込みに失敗しました";
    struct Case {
        std::string text;  // UTF-8
        bool ok;
        std::vector<std::string> messages;  // UTF-8
        // May be null, for cases where only the result and the messages matter.
        std::function<void(const CParticleEffect&)> check;
    };
    // Dereferences the first emitter without a test, so it is only for cases whose text holds an
    // object.
    const auto first = [](const CParticleEffect& e) -> const CEmitter& { return *e.GetEmitter(0); };
    // Two kinds of failure are told apart here: an unknown direction or posture is reported and
    // reading goes on, while an unknown blend type, kind, move type or interpolation ends the read
    // and adds the object's own message. A posture given as a digit is stored one higher, 0 as 1
    // and 1 as 2, whereas a word is stored as its place in the writer's list, 4 for ターゲット.
    const std::vector<Case> cases = {
        {"", true, {}, [](const CParticleEffect& e) { EXPECT_EQ(e.GetEmitterCount(), 0); }},
        {"// only a comment\r\n ; and another\r\n", true, {}, nullptr},
        {Object(""),
         true,
         {},
         [&](const CParticleEffect& e) {
             ASSERT_EQ(e.GetEmitterCount(), 1);
             EXPECT_EQ(first(e).m_name, "a");
             EXPECT_EQ(first(e).m_count, 1);
             EXPECT_EQ(first(e).m_blendType, 1);
             EXPECT_TRUE(first(e).m_positionKeys.empty());
         }},
        {Object("開始サイズ = 2 終了サイズ = 2, 0.5"),
         true,
         {},
         [&](const CParticleEffect& e) {
             // A lone number sets the value and leaves the range at 0; the second key gives both.
             EXPECT_EQ(first(e).m_startSize.value, 2.0f);
             EXPECT_EQ(first(e).m_startSize.range, 0.0f);
             EXPECT_EQ(first(e).m_endSize.range, 0.5f);
         }},
        {Object(
             "アルファフェードインフレーム = 1, 4 アルファフェードイン時間 = 1000 テクスチャアニメ時間 = 100 "
             "アルファフェードアウト時間 = 100000000"),
         true,
         {},
         [&](const CParticleEffect& e) {
             // Times are in milliseconds at 30 frames per second, so 1000 becomes 30 and replaces
             // the earlier value 1. The range 4 from the frame key stays.
             EXPECT_EQ(first(e).m_alphaFadeInFrames.value, 30.0f);
             EXPECT_EQ(first(e).m_alphaFadeInFrames.range, 4.0f);
             // 100 ms * 30 / 1000 = 3 frames.
             EXPECT_FLOAT_EQ(first(e).m_textureAnimeFrames, 3.0f);
             // Beyond 71,582,788 ms a 32-bit product would overflow.
             EXPECT_FLOAT_EQ(first(e).m_alphaFadeOutFrames.value, 3000000.0f);
         }},
        {Object("開始Ｘ回転角度 = 1, 7 Ｘ軸自転角度 = 10, 20 Ｚ軸公転距離 = 3, 4.5"),
         true,
         {},
         [&](const CParticleEffect& e) {
             // The two numbers of the later key go to the start and end values, 10 and 20, not to
             // a value and its range. The start's range 7 from the key before is kept.
             EXPECT_EQ(first(e).m_startRotationX.value, 10.0f);
             EXPECT_EQ(first(e).m_startRotationX.range, 7.0f);
             EXPECT_EQ(first(e).m_endRotationX.value, 20.0f);
             EXPECT_EQ(first(e).m_revolutionDistanceZ, (std::vector<float>{3.0f, 4.5f}));
         }},
        {Object("姿勢タイプ = 0"),
         true,
         {},
         [&](const CParticleEffect& e) { EXPECT_EQ(first(e).m_postureType, 1); }},
        {Object("姿勢タイプ = 1"),
         true,
         {},
         [&](const CParticleEffect& e) { EXPECT_EQ(first(e).m_postureType, 2); }},
        {Object("姿勢タイプ = ターゲット"),
         true,
         {},
         [&](const CParticleEffect& e) { EXPECT_EQ(first(e).m_postureType, 4); }},
        {Object("方向タイプ = 任意平面 方向タイプ = 斜め 姿勢タイプ = 横"),
         true,
         {"解釈不能な方向タイプ【 斜め 】です", "解釈不能な方向タイプ【 横 】です"},
         [&](const CParticleEffect& e) {
             // The unknown word after it leaves the earlier 任意平面 in place, which is index 5.
             EXPECT_EQ(first(e).m_directionType, 5);
             // No valid posture was given, so this is the emitter's default.
             EXPECT_EQ(first(e).m_postureType, 1);
         }},
        {Object("ブレンドタイプ = 乗算"),
         false,
         {"解釈不能なブレンドタイプ【 乗算 】です", objectFailed},
         nullptr},
        {Object("位置 = { 0, 1, 2, 3 }"),
         true,
         {},
         [&](const CParticleEffect& e) {
             ASSERT_EQ(first(e).m_positionKeys.size(), 1u);
             // A key without an interpolation word counts as linear, and its radius is 0.
             EXPECT_EQ(first(e).m_positionKeys[0].interpolation, InterpolationType::Linear);
             EXPECT_EQ(first(e).m_positionKeys[0].value.z, 3.0f);
             EXPECT_EQ(first(e).m_positionKeys[0].value.radius, 0.0f);
         }},
        {Object("位置リスト = { 0, 1, 2, 3, なし }, { 10, 4, 5, 6 } 位置 = { 20, 1, 1, 1, 球面線形, 7, 8 } "
                "ダメージ = 1, 2, 3 ダメージ = 9 カーブＸ距離 = 5 子傾き２ = 1.5 停止フレーム = 3"),
         true,
         {},
         [&](const CParticleEffect& e) {
             const auto& keys = first(e).m_positionKeys;
             // Position entries add up: two keys from the list and one from the single entry after
             // it.
             ASSERT_EQ(keys.size(), 3u);
             EXPECT_EQ(keys[0].interpolation, InterpolationType::None);
             EXPECT_EQ(keys[1].frame, 10);
             EXPECT_EQ(keys[2].value.angle, 8.0f);
             // The first key has なし, so its x of 1 holds until the next key at frame 10.
             EXPECT_EQ(first(e).GetPosition(5.0f).x, 1.0f);
             // A second damage list replaces the first, unlike the position keys.
             EXPECT_EQ(first(e).m_damage, std::vector<int>{9});
         }},
        {Object("回転リスト = { 0, 1, 2, 3 }"),
         false,
         {"トークン【 , 】がありません", objectFailed},
         nullptr},
        {Object("乗算カラーリスト = { 0, 0.5, 0.25, 1, 線形 } 加算カラーリスト = { 3, 1, 1, 1, なし }"),
         true,
         {},
         [&](const CParticleEffect& e) {
             // The text carries no alpha; the reader fills in 1 for multiplied and 0 for added
             // colours.
             EXPECT_EQ(first(e).m_mulColorKeys[0].value.a, 1.0f);
             EXPECT_EQ(first(e).m_mulColorKeys[0].value.g, 0.25f);
             EXPECT_EQ(first(e).m_addColorKeys[0].value.a, 0.0f);
         }},
        {Object("ターゲット名 = 5"), false, {objectFailed}, nullptr},
        {Object("ターゲット名 = \"敵\" フレーム参照 = ターゲット[ 3 ]"),
         true,
         {},
         [&](const CParticleEffect& e) {
             // Names are kept as Shift-JIS bytes, so the expected text has to be converted as
             // well.
             EXPECT_EQ(first(e).m_targetName, SJ("敵"));
             EXPECT_EQ(first(e).m_frameReference, 1);
             EXPECT_EQ(first(e).m_frameReferenceTarget[0], 3);
         }},
        {Object("フレーム参照 = 自分"), false, {objectFailed}, nullptr},
        {Object("種類 = 円"), false, {"解析不能な種類【 円 】が現れました", objectFailed}, nullptr},
        {Object("移動タイプ = 1"), false, {"解析不能な移動タイプ【 1 】が現れました", objectFailed}, nullptr},
        {Object("位置 = { 0, 1, 2, 3, 曲線 }"),
         false,
         {"解析不能な補間タイプ【 曲線 】が現れました", objectFailed},
         nullptr},
        {Object("色 = 1"),
         false,
         {"解析不能なオブジェクトトークン【 色 】が現れました", objectFailed},
         nullptr},
        {Object("個数 2"), false, {"トークン【 = 】がありません", objectFailed}, nullptr},
        {Object("個数 = 99999999999"), false, {objectFailed}, nullptr},
        {Object("質量 = 1" + std::string(49, '0') + ".5"), false, {objectFailed}, nullptr},
        {Object("個数 = 1.5"), false, {objectFailed}, nullptr},
        {"オブジェクト \"a\" = { 個数 = 3", false, {objectFailed}, nullptr},
        {"\"%s%n\"", false, {"解析不能な先頭トークン【 %s%n 】が現れました"}, nullptr},
        {"ループ開始フレーム = 5 ループ終了フレーム = 9",
         true,
         {},
         [](const CParticleEffect& e) {
             EXPECT_EQ(e.GetLoopStartFrame(), 5);
             EXPECT_EQ(e.GetLoopEndFrame(), 9);
         }},
        {"ループ開始フレーム = 5 ループ終了フレーム = x",
         false,
         {"ループ終了フレームの読み込みに失敗しました"},
         nullptr},
        {"ループ開始フレーム 5", false, {"ループ開始フレームの読み込みに失敗しました"}, nullptr},
        {"@", false, {"トークン取得エラー"}, nullptr},
    };
    for (const Case& c : cases) {
        // A new effect for each case, so that no members or revision carry over.
        CParticleEffect effect("Effect\\None", "Effect\\None\\None.3de");
        const int revision = effect.GetRevision();
        EXPECT_EQ(ReadText(effect, SJ(c.text.c_str())), c.ok) << c.text;
        // The revision goes up by one for a successful read and stays put after a failed one.
        EXPECT_EQ(effect.GetRevision(), revision + (c.ok ? 1 : 0)) << c.text;
        std::vector<std::string> expected;
        for (const std::string& m : c.messages)
            expected.push_back(SJ(m.c_str()));
        // Compares the whole queue in order, so an extra or missing report fails the case too.
        EXPECT_EQ(TakeMessages(), expected) << c.text;
        if (c.check)
            c.check(effect);
    }
}

TEST(ParticleEffectReadTest, FailedReadKeepsWhatWasReadAndRereadRaisesRevision) {
    CParticleEffect effect("E", "E\\E.3de");
    // The loop frame and the object are complete before the stray x ends the read with an error.
    EXPECT_FALSE(ReadText(effect, SJ(("ループ開始フレーム = 4 " + Object("") + " x").c_str())));
    EXPECT_EQ(effect.GetLoopStartFrame(), 4);
    EXPECT_EQ(effect.GetEmitterCount(), 1);
    EXPECT_TRUE(ReadText(effect, ""));
    EXPECT_TRUE(ReadText(effect, ""));
    // The failed read did not count; only the two that succeeded did.
    EXPECT_EQ(effect.GetRevision(), 2);
    // Each read starts afresh: the loop frame 4 and the emitter of the failed read are gone after
    // an empty text.
    EXPECT_EQ(effect.GetLoopStartFrame(), -1);
    EXPECT_EQ(effect.GetEmitterCount(), 0);
}

TEST(ParticleEffectTest, FrameRangeAndEmitterLookup) {
    CParticleEffect effect("E", "E\\E.3de");
    int start = -1;
    int end = -1;
    // Without emitters the range is 0 to 0, and both outputs are still written.
    effect.GetFrameRange(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    ASSERT_TRUE(ReadText(effect, SJ("オブジェクト \"spark\" = { 位置 = { 10, 0, 0, 0 }, { 40, 0, 0, 0 } "
                                    "個数 = 3 子フレーム = 50 } "
                                    "オブジェクト \"smoke\" = { 位置 = { 5, 0, 0, 0 } 個数 = 0 }")));
    effect.GetFrameRange(start, end);
    // The effect's range covers those of its emitters. The first runs from 10 to 40 + 50 = 90, the
    // second only covers frame 5, so together they give 5 to 90.
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 90);
    EXPECT_EQ(effect.FindEmitter("smoke"), 1);
    // Names must match in full; neither a shorter nor a longer one finds "spark".
    EXPECT_EQ(effect.FindEmitter("spar"), -1);
    EXPECT_EQ(effect.FindEmitter("sparks"), -1);
    EXPECT_NE(effect.GetEmitter(1), nullptr);
    // An index outside the list gives null, on both sides.
    EXPECT_EQ(effect.GetEmitter(-1), nullptr);
    EXPECT_EQ(effect.GetEmitter(2), nullptr);
}

// Formats through the C library, while the writer uses to_chars, so the expected text does not
// rest on the code under test. The result is cut at 1023 bytes, which is ample for single lines
// but not for whole objects.
std::string F(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Every member away from its default.
CEmitter FullEmitter() {
    CEmitter e;
    e.m_name = "full";
    e.m_kind = 3;
    e.m_moveType = 1;
    e.m_spawnPositionType = 2;
    e.m_spawnDistance = 1.25f;
    e.m_count = 7;
    e.m_childFrames = 33;
    // Parameter i gets value i + 0.5 and range i * 0.25, so 19 holds 19.5 and 4.75. The values
    // differ from one another, which exposes swapped keys, and they are exact in binary, so the
    // six decimals print without rounding.
    for (int i = 0; i < CEmitter::kParamCount; ++i)
        e.*CEmitter::GetParam(i) = sealengine::CParamWithRandRange(i + 0.5f, i * 0.25f);
    e.m_directionType = 6;
    e.m_direction = {0.5f, -1.0f, 2.0f};
    e.m_directionAngle = 15.0f;
    e.m_postureType = 5;
    e.m_targetName = "tgt";
    e.m_emitterLinkType = 4;
    e.m_freeFall = true;
    e.m_mass = 2.5f;
    e.m_airResistance = 0.125f;
    e.m_blendType = 0;
    // Only the first slot gets a name; the other 31 stay empty, and FullText expects them as empty
    // quotes.
    e.m_textureNames[0] = "tex";
    e.m_textureAnimeFrames = 2.0f;
    e.m_polygonName = "poly";
    sealengine::EmitterPosKey p;
    p.frame = 3;
    p.interpolation = InterpolationType::SphericalLinear;
    p.value = sealengine::CEmitterPos(1, 2, 3, 4, 5);
    // Two copies of one key, the second then given its own frame and interpolation, so the joining
    // comma is covered as well.
    e.m_positionKeys = {p, p};
    e.m_positionKeys[1].frame = 9;
    e.m_positionKeys[1].interpolation = InterpolationType::None;
    sealengine::EmitterSizeKey s;
    s.frame = 1;
    s.value.size = 0.5f;
    // The interpolation has not been set yet, so this key shows the default, written as なし. The
    // same variable then serves the X and Y lists with the other two words.
    e.m_sizeKeys = {s};
    s.interpolation = InterpolationType::Linear;
    e.m_sizeXKeys = {s};
    s.interpolation = InterpolationType::SphericalLinear;
    e.m_sizeYKeys = {s, s};
    sealengine::EmitterRotateKey r;
    r.frame = 2;
    r.value = sealengine::CEmitterRotate(10, 20, 30);
    r.interpolation = InterpolationType::SphericalLinear;
    e.m_rotationKeys = {r};
    sealengine::MulAlphaKey a;
    a.frame = 4;
    a.value.alpha = 0.75f;
    a.interpolation = InterpolationType::Linear;
    e.m_alphaKeys = {a};
    sealengine::MulColorKey m;
    m.frame = 5;
    // Alpha is not written, so it has to be the 1 that the reader fills in. The added colour below
    // uses 0 for the same reason.
    m.value = sealengine::CFrameMulColor(0.1f, 0.2f, 0.3f, 1.0f);
    e.m_mulColorKeys = {m};
    sealengine::AddColorKey c;
    c.frame = 6;
    c.value = sealengine::CFrameAddColor(0.4f, 0.5f, 0.6f, 0.0f);
    c.interpolation = InterpolationType::Linear;
    e.m_addColorKeys = {c};
    e.m_softFogEdge = false;
    // Three values where the default has two, to show that the list's length is free.
    e.m_damage = {3, 4, 5};
    e.m_frameReference = 1;
    e.m_frameReferenceTarget = {2};
    e.m_revolutionAngleX = {1, 2};
    e.m_revolutionAngleY = {3, 4};
    e.m_revolutionAngleZ = {5, 6};
    e.m_revolutionDistanceX = {7, 8};
    e.m_revolutionDistanceY = {9, 10};
    e.m_revolutionDistanceZ = {11, 12};
    return e;
}

// The text of FullEmitter, built line by line from the file's formats.
std::string FullText() {
    const CEmitter e = FullEmitter();
    // The loop frames belong to the effect, not the emitter. A test that compares with this text
    // has to call SetLoopFrames(12, 48) itself.
    std::string t = "\tループ開始フレーム = 12\r\n\r\n\tループ終了フレーム = 48\r\n\r\n";
    t += "オブジェクト \"full\" = {\r\n";
    t += "\t種類 =\r\n\t\tカメラ振動\r\n\r\n";
    t += "\t移動タイプ =\r\n\t\tベジェ\r\n\r\n";
    t += "\t生成位置タイプ =\r\n\t\t水平面\r\n\r\n";
    t += F("\t%s = %f\r\n\r\n", "生成距離", 1.25);
    t += "\t位置リスト =\r\n";
    t += F("\t\t{ %d, %f, %f, %f, %s, %f, %f }", 3, 1.0, 2.0, 3.0, "球面線形", 4.0, 5.0) + ",\r\n";
    t += F("\t\t{ %d, %f, %f, %f, %s, %f, %f }", 9, 1.0, 2.0, 3.0, "なし", 4.0, 5.0) + "\r\n\r\n";
    t += "\tサイズリスト =\r\n" + F("\t\t{ %d, %f, %s }", 1, 0.5, "なし") + "\r\n\r\n";
    t += "\tＸサイズリスト =\r\n" + F("\t\t{ %d, %f, %s }", 1, 0.5, "線形") + "\r\n\r\n";
    t += "\tＹサイズリスト =\r\n" + F("\t\t{ %d, %f, %s }", 1, 0.5, "球面線形") + ",\r\n" +
         F("\t\t{ %d, %f, %s }", 1, 0.5, "球面線形") + "\r\n\r\n";
    // The inner F returns a temporary string; it lives until the end of the whole statement, so
    // its c_str() is still valid in the outer call.
    t += F("\t%s =\r\n", "回転リスト") +
         F("\t\t{ %d, %s, %s }", 2, F("%f, %f, %f", 10.0, 20.0, 30.0).c_str(), "球面線形") + "\r\n\r\n";
    t += "\tアルファリスト =\r\n" + F("\t\t{ %d, %f, %s }", 4, 0.75, "線形") + "\r\n\r\n";
    // A float passed through the ellipsis becomes a double of the same value, just as the writer's
    // cast does, so 0.1f prints the same digits on both sides.
    t += F("\t%s =\r\n", "乗算カラーリスト") +
         F("\t\t{ %d, %s, %s }", 5, F("%f, %f, %f", 0.1f, 0.2f, 0.3f).c_str(), "なし") + "\r\n\r\n";
    t += F("\t%s =\r\n", "加算カラーリスト") +
         F("\t\t{ %d, %s, %s }", 6, F("%f, %f, %f", 0.4f, 0.5f, 0.6f).c_str(), "線形") + "\r\n\r\n";
    const char* const params[] = {"開始サイズ",   "終了サイズ",   "開始Ｘサイズ",
                                  "終了Ｘサイズ", "開始Ｙサイズ", "終了Ｙサイズ",
                                  "オフセットＸ", "オフセットＹ", "オフセットＺ"};
    // Repeats the rule of FullEmitter for parameters 0 to 8; the loops further down go on with 9
    // to 12 and 13 to 18.
    for (int i = 0; i < 9; ++i)
        t += F("\t%s = %f, %f\r\n\r\n", params[i], i + 0.5, i * 0.25);
    // The first name and 31 empty ones, each separated by a comma and a line break.
    t += "\tテクスチャ =\r\n\t\t\"tex\"";
    for (int i = 1; i < 32; ++i)
        t += ",\r\n\t\t\"\"";
    t += "\r\n";
    t += "\tブレンドタイプ =\r\n\t\t標準\r\n\r\n";
    t += F("\t%s = %f\r\n\r\n", "テクスチャアニメフレーム", 2.0);
    t += "\tポリゴン =\r\n\t\t\"poly\"\r\n\r\n";
    t += "\tフレーム参照 =\r\n" + F("\t\tターゲット[%d]\r\n", 2) + "\r\n";
    t += F("\t%s = %d\r\n\r\n", "個数", 7);
    // Parameters 19 and 20, written apart from the others because their keys come right after the
    // count.
    t += F("\t%s = %f, %f\r\n\r\n", "アルファフェードインフレーム", 19.5, 19 * 0.25);
    t += F("\t%s = %f, %f\r\n\r\n", "アルファフェードアウトフレーム", 20.5, 20 * 0.25);
    const char* const revolutions[] = {"Ｘ軸公転角度", "Ｙ軸公転角度", "Ｚ軸公転角度",
                                       "Ｘ軸公転距離", "Ｙ軸公転距離", "Ｚ軸公転距離"};
    // List i holds 2i + 1 and 2i + 2, so the first is 1, 2 and the last 11, 12. These lists end
    // with one CR LF, without a blank line.
    for (int i = 0; i < 6; ++i)
        t += F("\t%s =\r\n", revolutions[i]) + F("\t\t%f", 2.0 * i + 1) + ",\r\n" + F("\t\t%f", 2.0 * i + 2) +
             "\r\n";
    t += F("\t%s = %d\r\n\r\n", "子フレーム", 33);
    const char* const motion[] = {"速度", "加速度", "移動距離", "移動カーブ"};
    for (int i = 0; i < 4; ++i)
        t += F("\t%s = %f, %f\r\n\r\n", motion[i], 9 + i + 0.5, (9 + i) * 0.25);
    t += F("\t%s = %d\r\n\r\n", "自由落下", 1);
    t += F("\t%s = %f\r\n\r\n", "質量", 2.5);
    t += F("\t%s = %f\r\n\r\n", "空気抵抗係数", 0.125);
    const char* const rotations[] = {"開始Ｘ回転角度", "終了Ｘ回転角度", "開始Ｙ回転角度",
                                     "終了Ｙ回転角度", "開始Ｚ回転角度", "終了Ｚ回転角度"};
    for (int i = 0; i < 6; ++i)
        t += F("\t%s = %f, %f\r\n\r\n", rotations[i], 13 + i + 0.5, (13 + i) * 0.25);
    // From here to the direction each entry ends with a single CR LF, while the keys written by
    // the number helpers have a blank line after them.
    t += "\t姿勢タイプ =\r\n\t\t飛行＆エミッタ移動方向\r\n";
    t += F("\t%s = \"%s\"\r\n", "ターゲット名", "tgt");
    t += "\tエミッタ連動タイプ =\r\n" + F("\t\t%d", 4) + "\r\n";
    t += "\t方向タイプ =\r\n\t\t生成方向\r\n";
    t += "\t方向 =\r\n" + F("\t\t%f, %f, %f", 0.5, -1.0, 2.0) + "\r\n";
    t += F("\t%s = %f\r\n\r\n", "方向角度", 15.0);
    t += "\tダメージ =\r\n\t\t3,\r\n\t\t4,\r\n\t\t5\r\n";
    t += F("\t%s = %d\r\n\r\n", "ソフトフォグエッジ", 0);
    t += "}\r\n\r\n";
    // Converted in one go at the end, so the parts above must all stay UTF-8; a piece that was
    // already converted would be spoilt.
    return SJ(t.c_str());
}

std::string WrittenText(const CParticleEffect& effect) {
    std::vector<std::uint8_t> bytes;
    // A failed write is recorded but does not stop the test; the returned text is then empty.
    EXPECT_TRUE(effect.Write(bytes));
    return std::string(bytes.begin(), bytes.end());
}

TEST(ParticleEffectSaveTest, EveryMemberWritesItsFormat) {
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    CParticleEffect effect("None", "None\\None.3de");
    effect.Emitters().push_back(FullEmitter());
    // These are the frames that the first two lines of FullText expect.
    effect.SetLoopFrames(12, 48);
    ASSERT_TRUE(effect.Save(folder.System("full.3de")));
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(filesystem::LoadFile(folder.System("full.3de"), file));
    // Compared as whole byte strings, so line breaks, blank lines and the order of keys count as
    // much as the values.
    EXPECT_EQ(std::string(file.begin(), file.end()), FullText());

    // Save -> read -> save is byte-identical, and the members come back.
    CParticleEffect again("None", "None\\None.3de");
    ASSERT_TRUE(ReadText(again, FullText()));
    EXPECT_EQ(WrittenText(again), FullText());
    const CEmitter& e = *again.GetEmitter(0);
    const CEmitter f = FullEmitter();
    EXPECT_EQ(e.m_positionKeys[1].value, f.m_positionKeys[1].value);
    EXPECT_EQ(e.m_rotationKeys[0].value, f.m_rotationKeys[0].value);
    EXPECT_EQ(e.m_damage, f.m_damage);
    // The word 飛行＆エミッタ移動方向 has to come back as its place in the writer's list.
    EXPECT_EQ(e.m_postureType, 5);
    EXPECT_EQ(e.m_frameReferenceTarget, f.m_frameReferenceTarget);
    // Reals keep six decimals; alpha components come back fixed.
    EXPECT_NEAR(e.m_mulColorKeys[0].value.r, 0.1f, 1e-6f);
    EXPECT_EQ(e.m_mulColorKeys[0].value.a, 1.0f);
    EXPECT_EQ(e.m_addColorKeys[0].value.a, 0.0f);
}

TEST(ParticleEffectSaveTest, DefaultsAndDigitPostures) {
    CParticleEffect effect("None", "None\\None.3de");
    // The digit 1 is stored as posture 2, which the writer then puts out as the word 移動方向; the
    // digit form does not come back.
    ASSERT_TRUE(ReadText(effect, SJ(Object("姿勢タイプ = 1").c_str())));
    const std::string text = WrittenText(effect);
    // No loop lines, one default position key, no empty optional lists.
    EXPECT_EQ(text.find(SJ("ループ")), std::string::npos);
    EXPECT_NE(
        text.find(SJ(
            "\t位置リスト =\r\n\t\t{ 0, 0.000000, 0.000000, 0.000000, 線形, 0.000000, 0.000000 }\r\n\r\n")),
        std::string::npos);
    // This word is also the tail of the X and Y list names, so one search rules out all three size
    // lists.
    EXPECT_EQ(text.find(SJ("サイズリスト")), std::string::npos);
    EXPECT_NE(text.find(SJ("\t姿勢タイプ =\r\n\t\t移動方向\r\n")), std::string::npos);
    CParticleEffect again("None", "None\\None.3de");
    ASSERT_TRUE(ReadText(again, text));
    // The emitter had no position keys, but the text carries the default one, so the reader finds
    // one.
    ASSERT_EQ(again.GetEmitter(0)->m_positionKeys.size(), 1u);
    EXPECT_EQ(again.GetEmitter(0)->m_positionKeys[0].frame, 0);
    // After the first pass the text no longer changes, although the key count did.
    EXPECT_EQ(WrittenText(again), text);
    // Only one loop frame given: only its line.
    effect.SetLoopFrames(-1, 30);
    // rfind with position 0 can only match at the start, so this checks that the end frame's line
    // comes first and the object follows directly.
    EXPECT_EQ(WrittenText(effect).rfind(SJ("\tループ終了フレーム = 30\r\n\r\nオブジェクト"), 0), 0u);
}

TEST(ParticleEffectSaveTest, ValueWithoutWordWritesNothing) {
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.System("kept.3de");
    // The old content is what a failed save must leave in place.
    ASSERT_TRUE(folder.Write("kept.3de", "old"));
    // Each entry spoils one value of a valid emitter so that it has no word: two move types make 2
    // the first one out, six postures make it 6, seven directions make it 7. Negative values are
    // covered as well.
    const std::vector<std::function<void(CEmitter&)>> breakers = {
        [](CEmitter& e) { e.m_kind = 7; },
        [](CEmitter& e) { e.m_moveType = 2; },
        [](CEmitter& e) { e.m_blendType = -1; },
        [](CEmitter& e) { e.m_frameReference = 2; },
        [](CEmitter& e) { e.m_postureType = 6; },
        [](CEmitter& e) { e.m_directionType = 7; },
        [](CEmitter& e) { e.m_positionKeys[0].interpolation = static_cast<InterpolationType>(3); },
        [](CEmitter& e) { e.m_alphaKeys[0].interpolation = static_cast<InterpolationType>(3); },
        [](CEmitter& e) { e.m_addColorKeys[0].interpolation = static_cast<InterpolationType>(-1); },
    };
    for (const auto& breaker : breakers) {
        CParticleEffect effect("None", "None\\None.3de");
        // A new full emitter each time, so the spoilt value is the only reason for the failure.
        effect.Emitters().push_back(FullEmitter());
        breaker(effect.Emitters()[0]);
        EXPECT_FALSE(effect.Save(path));
        std::vector<std::uint8_t> file;
        // A Save that opened the file for writing before Write had succeeded would lose the old
        // content and fail here.
        ASSERT_TRUE(filesystem::LoadFile(path, file));
        EXPECT_EQ(std::string(file.begin(), file.end()), "old");
    }
}

TEST(ParticleEffectReadTest, OutsideInputEndsWithAMessageOrReads) {
    const std::string valid = FullText();
    // Cuts the valid text after each byte, from nothing to the full length, so some cuts fall
    // inside a two-byte character, a number or a quoted name.
    for (std::size_t n = 0; n <= valid.size(); ++n) {
        CParticleEffect effect("None", "None\\None.3de");
        const bool ok = ReadText(effect, valid.substr(0, n));
        // A prefix either reads or says why not.
        EXPECT_TRUE(ok || !TakeMessages().empty()) << n;
    }
    // Holds the first key; the loop adds 99,999 more, which makes the 100,000 counted below. Each
    // key stands at its own frame, in rising order.
    std::string keys = SJ("オブジェクト \"k\" = { 位置リスト = { 0, 0, 0, 0 }");
    for (int i = 1; i < 100000; ++i)
        keys += ", { " + std::to_string(i) + ", 1, 2, 3 }";
    keys += " }";
    // Covers deep nesting, a lone lead byte, a quote that is never closed, a NUL inside a name and
    // numbers beyond the range of their type. The name with the NUL needs an explicit length of 5,
    // since the literal would otherwise end at the NUL.
    const std::vector<std::string> inputs = {
        std::string(1000000, '{'),
        "\x82",
        SJ("オブジェクト \"a\x82"),
        SJ("オブジェクト ") + std::string("\"a\0b\"", 5) + " = { }",
        SJ(Object("個数 = 99999999999").c_str()),
        SJ(Object("質量 = 12345678901234567890123456789012345678901234567890.5").c_str()),
        SJ(Object("生成距離 = -99999999999999999999999999999999999999999.0").c_str()),
    };
    for (const std::string& input : inputs) {
        CParticleEffect effect("None", "None\\None.3de");
        const bool ok = ReadText(effect, input);
        // Only the first 40 bytes go into the failure text, as one of the inputs is a million
        // characters long.
        EXPECT_TRUE(ok || !TakeMessages().empty()) << input.substr(0, 40);
    }
    CParticleEffect big("None", "None\\None.3de");
    ASSERT_TRUE(ReadText(big, keys));
    EXPECT_EQ(big.GetEmitter(0)->m_positionKeys.size(), 100000u);
    // The NUL inside a quoted name is kept by the reader.
    CParticleEffect nul("None", "None\\None.3de");
    ASSERT_TRUE(ReadText(nul, SJ("オブジェクト ") + std::string("\"a\0b\"", 5) + " = { }"));
    EXPECT_EQ(nul.GetEmitter(0)->m_name, std::string("a\0b", 3));
    // The writer cuts at the NUL; a lead byte the cut leaves alone goes too,
    // so the closing quote survives and the text reads back.
    nul.GetEmitter(0)->m_name = std::string("ab\x83\0\x40", 5);
    const std::string saved = WrittenText(nul);
    EXPECT_EQ(saved.rfind(SJ("オブジェクト \"ab\" = {\r\n"), 0), 0u);
    CParticleEffect back("None", "None\\None.3de");
    ASSERT_TRUE(ReadText(back, saved));
    // The shortened name is stable: reading and writing it again gives the same bytes.
    EXPECT_EQ(WrittenText(back), saved);
}

// Answers the manager's question about debug mode with a flag that the test sets.
class FakeDebugMode : public IDebugMode {
public:
    bool IsDebugMode() override { return m_debug; }
    bool m_debug = false;
};

// Gives each test its own folder, debug switch and manager. A test first puts its archive or loose
// files into the folder and then calls Load, which opens that folder.
class ParticleEffectLoadTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    // Builds a new manager for the given mode, which replaces and destroys the one before. Effects
    // from an earlier call therefore have to be released first. The caller owns one reference to
    // the effect returned and may get null.
    sealengine::CParticleEffect* Load(bool debug, const std::string& name) {
        m_debugMode.m_debug = debug;
        m_manager = std::make_unique<sealengine::CResourceManager>(nullptr, nullptr, nullptr, &m_debugMode);
        // This has to succeed without an archive too: the loose-file test never writes one.
        EXPECT_TRUE(m_manager->OpenArchive(m_folder.SystemFolder()));
        // Drops what opening the folder may have reported, so only the messages of the load
        // remain.
        TakeMessages();
        return m_manager->LoadParticleEffect(name);
    }
    // Has to run before Load, which is where the archive gets opened.
    void WriteArchive(const std::vector<testsupport::CQDRWriter::Entry>& entries) {
        const auto archive = testsupport::CQDRWriter::Write(entries);
        ASSERT_TRUE(m_folder.Write("Data/3DData.red", std::string(archive.begin(), archive.end())));
    }
    // Builds the same short tone at each call, so a test can compare the loaded size with a second
    // copy.
    static std::vector<std::uint8_t> Wav() {
        const auto wav = testsupport::BuildWav({}, testsupport::MakeTonePcm(2, 44100, 16, 64));
        return std::vector<std::uint8_t>(wav.begin(), wav.end());
    }
    static std::vector<std::uint8_t> Text(const std::string& utf8) {
        const std::string sj = SJ(utf8.c_str());
        return std::vector<std::uint8_t>(sj.begin(), sj.end());
    }

    testsupport::TempFolder m_folder;
    FakeDebugMode m_debugMode;
    // Declared after the debug switch and so destroyed before it; the manager was given a pointer
    // to that switch.
    std::unique_ptr<sealengine::CResourceManager> m_manager;
};

TEST_F(ParticleEffectLoadTest, FromTheArchiveWithItsSound) {
    // The name "Fire" leads to Fire\Fire.3de, and the sound is the .wav with the same base name
    // beside it. Smoke has no sound, and the text of Bad cannot be read.
    WriteArchive({{"Fire\\Fire.3de", Text(Object("個数 = 4"))},
                  {"Fire\\Fire.wav", Wav()},
                  {"Smoke\\Smoke.3de", Text("")},
                  {"Bad\\Bad.3de", Text("x")}});
    CParticleEffect* fire = Load(false, "Fire");
    ASSERT_NE(fire, nullptr);
    // The single reference is the caller's own, given back by ReleaseShared below.
    EXPECT_EQ(fire->GetRefCount(), 1);
    EXPECT_EQ(fire->GetEffectName(), "Fire");
    EXPECT_EQ(fire->GetFileName(), "Fire\\Fire.3de");
    EXPECT_EQ(fire->GetEmitter(0)->m_count, 4);
    EXPECT_EQ(fire->GetSoundName(), "Fire\\Fire.wav");
    ASSERT_NE(fire->GetSound(), nullptr);
    EXPECT_EQ(static_cast<std::size_t>(fire->GetSound()->GetSize()), Wav().size());
    sealengine::ReleaseShared(fire);

    CParticleEffect* smoke = m_manager->LoadParticleEffect("Smoke");
    ASSERT_NE(smoke, nullptr);
    // An effect without a .wav still loads; it just has no sound and an empty sound name.
    EXPECT_EQ(smoke->GetSound(), nullptr);
    EXPECT_EQ(smoke->GetSoundName(), "");
    sealengine::ReleaseShared(smoke);

    EXPECT_EQ(m_manager->LoadParticleEffect("Missing"), nullptr);
    // Whatever the missing effect reported must not mix with the messages of the next load.
    TakeMessages();
    EXPECT_EQ(m_manager->LoadParticleEffect("Bad"), nullptr);
    // A text that cannot be read gives null and passes on the reader's own report, with nothing
    // added.
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{SJ("解析不能な先頭トークン【 x 】が現れました")});
}

TEST_F(ParticleEffectLoadTest, ASoundThatCannotBeReadFailsTheLoad) {
    testsupport::CQDRWriter::Entry broken("Fire\\Fire.wav", Wav(), 0);
    // The entry now states a size that does not match its content, so the sound is present but
    // cannot be unpacked.
    broken.unpackedSize = 7;
    WriteArchive({{"Fire\\Fire.3de", Text(Object(""))}, broken});
    // A sound that is there but unreadable fails the whole load, unlike one that does not exist.
    // The effect's own text is valid, so the sound is the only cause.
    EXPECT_EQ(Load(false, "Fire"), nullptr);
}

TEST_F(ParticleEffectLoadTest, LooseFilesInDebugMode) {
    const auto wav = Wav();
    // The texture name goes into slot 0 and is the base for the search that finds fire_01 next to
    // the effect.
    ASSERT_TRUE(m_folder.Write("Effect/Fire/Fire.3de", SJ(Object("テクスチャ = \"fire\"").c_str())));
    ASSERT_TRUE(m_folder.Write("Effect/Fire/Fire.wav", std::string(wav.begin(), wav.end())));
    ASSERT_TRUE(m_folder.Write("Effect/Fire/fire_01.png", "x"));
    // For loose files the name includes the folder, so the effect is read from
    // Effect\Fire\Fire.3de.
    CParticleEffect* fire = Load(true, "Effect\\Fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->GetSoundName(), "Effect\\Fire\\Fire.wav");
    EXPECT_NE(fire->GetSound(), nullptr);
    // The sequence is searched in the effect's folder under the game folder.
    EXPECT_EQ(fire->GetEmitter(0)->GetTextureName(1), "fire_01");
    // Released before the next Load, which destroys the manager that this effect came from.
    sealengine::ReleaseShared(fire);
    // Outside debug mode the loose file is not seen.
    EXPECT_EQ(Load(false, "Effect\\Fire"), nullptr);
}

}  // namespace
