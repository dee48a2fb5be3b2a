// The ".3de" reader: tokens -> emitters. Every key reader starts by
// requiring "=" and fails the object on any token of the wrong kind.
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/token_file.h"
#include "foundation/text/sjis_literal.h"

namespace sealengine {

namespace {

using common::SJ;

// Takes the next token whatever it is and does not put a wrong one back, so the caller has to give
// up on failure; optional tokens go through MatchToken instead. The message is reported here, so
// callers just return false.
bool ExpectToken(CTokenFile& tokens, const char* expected) {
    std::string token;
    int kind = CTokenFile::kError;
    if (tokens.GetToken(token, kind) && token == expected)
        return true;
    return CParticleEffect::ReportError(SJ("トークン【 %s 】がありません").c_str(), expected);
}

// A whole integer token in the int range; anything else produces no value.
bool ParseInt(const std::string& token, long long& value) {
    const char* begin = token.data();
    const char* end = begin + token.size();
    // from_chars accepts no leading blanks or plus sign, and the end check refuses trailing text:
    // "12a" stops at the a and fails. An empty token fails too, and a number beyond long long
    // gives an error instead of wrapping.
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Goes through long long so that a token beyond int is refused instead of cut: 2147483648 parses
// but lies one above INT_MAX. value is written only on success, so the caller's default survives a
// failure.
bool ReadInt(CTokenFile& tokens, int& value) {
    std::string token;
    int kind = CTokenFile::kError;
    long long wide = 0;
    if (!tokens.GetToken(token, kind) || kind != CTokenFile::kInteger || !ParseInt(token, wide) ||
        wide < INT_MIN || wide > INT_MAX)
        return false;
    value = static_cast<int>(wide);
    return true;
}

// An integer or real token whose value lies within the float range.
bool ReadReal(CTokenFile& tokens, float& value) {
    std::string token;
    int kind = CTokenFile::kError;
    if (!tokens.GetToken(token, kind))
        return false;
    // An integer token passes the same int range test as in ReadInt and is then rounded to float,
    // so 16777217 becomes 16777216.
    if (kind == CTokenFile::kInteger) {
        long long wide = 0;
        if (!ParseInt(token, wide) || wide < INT_MIN || wide > INT_MAX)
            return false;
        value = static_cast<float>(static_cast<int>(wide));
        return true;
    }
    if (kind != CTokenFile::kReal)
        return false;
    double real = 0.0;
    const char* begin = token.data();
    const char* end = begin + token.size();
    const auto result = std::from_chars(begin, end, real);  // C locale whatever the process's
    // The range test is a negation so that NaN, which fails both comparisons, is refused too. A
    // token such as 1e39 fits a double but lies above FLT_MAX, and has to be stopped before the
    // cast, which is undefined for it.
    if (result.ec != std::errc() || result.ptr != end || !(real >= -FLT_MAX && real <= FLT_MAX))
        return false;
    value = static_cast<float>(real);
    return true;
}

// Milliseconds as frames: (ms * 30) as an integer, as float, times 0.001.
bool ReadMilliseconds(CTokenFile& tokens, float& frames) {
    int ms = 0;
    if (!ReadInt(tokens, ms))
        return false;
    // The product is taken in long long because ms * 30 can pass INT_MAX. It is rounded to float,
    // multiplied by the double 0.001 and rounded again: 500 gives 15000, then 15 frames. Other
    // types or another order can change the last bit of the result.
    frames = static_cast<float>(static_cast<float>(static_cast<long long>(ms) * 30) * 0.001);
    return true;
}

// type is set only on a match. An unknown word is reported with its text, so the message names
// what the file held.
bool ReadInterpolation(CTokenFile& tokens, InterpolationType& type) {
    std::string token;
    int kind = CTokenFile::kError;
    if (!tokens.GetToken(token, kind))
        return false;
    if (token == SJ("なし"))
        type = InterpolationType::None;
    else if (token == SJ("線形"))
        type = InterpolationType::Linear;
    else if (token == SJ("球面線形"))
        type = InterpolationType::SphericalLinear;
    else
        return CParticleEffect::ReportError(SJ("解析不能な補間タイプ【 %s 】が現れました").c_str(),
                                            token.c_str());
    return true;
}

// A word of the list gives its index; an unknown word gives -1 and its text.
int MatchWord(const std::string& token, std::initializer_list<const char*> words) {
    // The position in the list is the number stored in the emitter, so the order of each list
    // carries meaning: for {"直線", "ベジェ"} the second word gives 1, which EvaluateRotationTrack
    // takes as the Bézier path. Inserting a word in the middle would shift the numbers of those
    // after it.
    int index = 0;
    for (const char* word : words) {
        if (token == SJ(word))
            return index;
        ++index;
    }
    return -1;
}

// The message is used as a format with the token as its one argument, so it must hold exactly one
// %s; it arrives as a plain pointer, which the compiler cannot check. member changes only after a
// match.
bool ReadWordKey(CTokenFile& tokens, int& member, std::initializer_list<const char*> words,
                 const char* message) {
    if (!ExpectToken(tokens, "="))
        return false;
    std::string token;
    int kind = CTokenFile::kError;
    if (!tokens.GetToken(token, kind))
        return false;
    const int value = MatchWord(token, words);
    if (value < 0)
        return CParticleEffect::ReportError(SJ(message).c_str(), token.c_str());
    member = value;
    return true;
}

// A list: items each preceded by "," after the first; the token after the
// last item is put back for the next entry.
template <class Item>
bool ReadList(CTokenFile& tokens, Item readItem) {
    if (!ExpectToken(tokens, "="))
        return false;
    // The first item is read before a comma is looked for, so an empty list fails, and each comma
    // commits to another item. For two items followed by a key, readItem runs twice and the key
    // ends the loop.
    do {
        if (!readItem())
            return false;
    } while (tokens.MatchToken(","));
    return true;
}

bool ReadComma(CTokenFile& tokens) {
    return ExpectToken(tokens, ",");
}

// Reads {frame, x, y, z}, then an optional interpolation word, then an optional radius and angle.
// The last two cannot come without the word, because whatever follows the fourth comma is taken as
// the word. The key is reset first, so parts left out keep the defaults and Linear.
bool ReadPositionKey(CTokenFile& tokens, EmitterPosKey& key) {
    key = EmitterPosKey();
    key.interpolation = InterpolationType::Linear;
    if (!ExpectToken(tokens, "{") || !ReadInt(tokens, key.frame) || !ReadComma(tokens) ||
        !ReadReal(tokens, key.value.x) || !ReadComma(tokens) || !ReadReal(tokens, key.value.y) ||
        !ReadComma(tokens) || !ReadReal(tokens, key.value.z))
        return false;
    if (tokens.MatchToken(",")) {
        if (!ReadInterpolation(tokens, key.interpolation))
            return false;
        // radius and angle come as a pair; a radius alone fails at ReadComma.
        if (tokens.MatchToken(",")) {
            if (!ReadReal(tokens, key.value.radius) || !ReadComma(tokens) ||
                !ReadReal(tokens, key.value.angle))
                return false;
        }
    }
    return ExpectToken(tokens, "}");
}

// Reads keys that hold a single float; the member pointer says where the number goes, so the size
// and alpha tracks share the code. {10, 2.5} gives frame 10, value 2.5 and Linear, and a third
// item replaces Linear.
template <class Key, class Value>
bool ReadScalarKey(CTokenFile& tokens, Key& key, float Value::*member) {
    key = Key();
    key.interpolation = InterpolationType::Linear;
    if (!ExpectToken(tokens, "{") || !ReadInt(tokens, key.frame) || !ReadComma(tokens) ||
        !ReadReal(tokens, key.value.*member))
        return false;
    if (tokens.MatchToken(",") && !ReadInterpolation(tokens, key.interpolation))
        return false;
    return ExpectToken(tokens, "}");
}

// a, b and c refer into key.value, so the key is not reset here: that would wipe what the caller
// has preset, such as the fourth component of a colour. The interpolation word is required, unlike
// in the position and scalar keys.
template <class Key>
bool ReadTripleKey(CTokenFile& tokens, Key& key, float& a, float& b, float& c) {
    return ExpectToken(tokens, "{") && ReadInt(tokens, key.frame) && ReadComma(tokens) &&
           ReadReal(tokens, a) && ReadComma(tokens) && ReadReal(tokens, b) && ReadComma(tokens) &&
           ReadReal(tokens, c) && ReadComma(tokens) && ReadInterpolation(tokens, key.interpolation) &&
           ExpectToken(tokens, "}");
}

bool ReadRandRangeParam(CTokenFile& tokens, CParamWithRandRange& param) {
    if (!ExpectToken(tokens, "=") || !ReadReal(tokens, param.value))
        return false;
    // Set to 0 and not left alone, so a repeated key without a range also drops the earlier range.
    // "= 5, 2" gives value 5 and range 2, an interval from 4 to 6 in Draw; "= 5" gives exactly 5.
    param.range = 0.0f;
    if (tokens.MatchToken(","))
        return ReadReal(tokens, param.range);
    return true;
}

// a is stored before b is read, so a failure at b leaves a changed. That does no harm in an
// object, since ReadObject then drops the whole emitter.
bool ReadPair(CTokenFile& tokens, float& a, float& b) {
    return ExpectToken(tokens, "=") && ReadReal(tokens, a) && ReadComma(tokens) && ReadReal(tokens, b);
}

bool ReadIntKey(CTokenFile& tokens, int& value) {
    return ExpectToken(tokens, "=") && ReadInt(tokens, value);
}

bool ReadRealKey(CTokenFile& tokens, float& value) {
    return ExpectToken(tokens, "=") && ReadReal(tokens, value);
}

// The value-and-range keys in the order of CEmitter::GetParam.
const char* const kParamKeys[CEmitter::kParamCount] = {
    "開始サイズ",
    "終了サイズ",
    "開始Ｘサイズ",
    "終了Ｘサイズ",
    "開始Ｙサイズ",
    "終了Ｙサイズ",
    "オフセットＸ",
    "オフセットＹ",
    "オフセットＺ",
    "速度",
    "加速度",
    "移動距離",
    "移動カーブ",
    "開始Ｘ回転角度",
    "終了Ｘ回転角度",
    "開始Ｙ回転角度",
    "終了Ｙ回転角度",
    "開始Ｚ回転角度",
    "終了Ｚ回転角度",
    "アルファフェードインフレーム",
    "アルファフェードアウトフレーム",
};

using KeyReader = std::function<bool(CTokenFile&, CEmitter&, const std::string&)>;

// Maps a key of an object to the function that reads what follows it, "=" included, into the given
// emitter; false from it fails the object. The map is built once, on the first call, and is not
// changed afterwards, so the reference stays good. Lookup is by exact bytes, hence SJ on the keys
// as on the words in MatchWord.
const std::unordered_map<std::string, KeyReader>& KeyReaders() {
    static const std::unordered_map<std::string, KeyReader> readers = [] {
        std::unordered_map<std::string, KeyReader> r;
        r[SJ("種類")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadWordKey(t, e.m_kind, {"ビルボード", "ポリゴンオブジェクト", "カメラ", "カメラ振動"},
                               "解析不能な種類【 %s 】が現れました");
        };
        r[SJ("移動タイプ")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadWordKey(t, e.m_moveType, {"直線", "ベジェ"},
                               "解析不能な移動タイプ【 %s 】が現れました");
        };
        r[SJ("生成位置タイプ")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadWordKey(t, e.m_spawnPositionType, {"標準", "球", "水平面"},
                               "解析不能な生成位置タイプ【 %s 】が現れました");
        };
        r[SJ("生成距離")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadRealKey(t, e.m_spawnDistance);
        };
        // Both keys share this reader and one track, so an object that holds both, or one of them
        // twice, gets the keys of all lists in file order. Nothing is sorted here.
        const KeyReader positions = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadList(t, [&] {
                EmitterPosKey key;
                if (!ReadPositionKey(t, key))
                    return false;
                e.m_positionKeys.push_back(key);
                return true;
            });
        };
        r[SJ("位置リスト")] = positions;
        r[SJ("位置")] = positions;
        // Makes the reader for one size track. The returned function holds track by value because
        // the map keeps it long after this call has ended; the inner lambda may capture by
        // reference, as it is used up inside ReadList.
        const auto sizes = [](std::vector<EmitterSizeKey> CEmitter::*track) {
            return [track](CTokenFile& t, CEmitter& e, const std::string&) {
                return ReadList(t, [&] {
                    EmitterSizeKey key;
                    if (!ReadScalarKey(t, key, &CEmitterSize::size))
                        return false;
                    (e.*track).push_back(key);
                    return true;
                });
            };
        };
        r[SJ("サイズリスト")] = sizes(&CEmitter::m_sizeKeys);
        r[SJ("Ｘサイズリスト")] = sizes(&CEmitter::m_sizeXKeys);
        r[SJ("Ｙサイズリスト")] = sizes(&CEmitter::m_sizeYKeys);
        r[SJ("回転リスト")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadList(t, [&] {
                EmitterRotateKey key;
                if (!ReadTripleKey(t, key, key.value.x, key.value.y, key.value.z))
                    return false;
                e.m_rotationKeys.push_back(key);
                return true;
            });
        };
        r[SJ("アルファリスト")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadList(t, [&] {
                MulAlphaKey key;
                if (!ReadScalarKey(t, key, &CFrameMulAlpha::alpha))
                    return false;
                e.m_alphaKeys.push_back(key);
                return true;
            });
        };
        r[SJ("乗算カラーリスト")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadList(t, [&] {
                MulColorKey key;
                // The file gives r, g and b alone, so the fourth component is preset to 1 here and
                // survives ReadTripleKey.
                key.value = CFrameMulColor(0.0f, 0.0f, 0.0f, 1.0f);
                if (!ReadTripleKey(t, key, key.value.r, key.value.g, key.value.b))
                    return false;
                e.m_mulColorKeys.push_back(key);
                return true;
            });
        };
        r[SJ("加算カラーリスト")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadList(t, [&] {
                AddColorKey key;
                // The same preset as for the multiply colours, but with 0 as the fourth component.
                key.value = CFrameAddColor(0.0f, 0.0f, 0.0f, 0.0f);
                if (!ReadTripleKey(t, key, key.value.r, key.value.g, key.value.b))
                    return false;
                e.m_addColorKeys.push_back(key);
                return true;
            });
        };
        // Names and members are paired by index alone, so kParamKeys and GetParam must change
        // together: swapping two entries in one of them would send values to the wrong member, and
        // a missing name would leave a null pointer in the table.
        for (int i = 0; i < CEmitter::kParamCount; ++i) {
            const CEmitter::ParamMember member = CEmitter::GetParam(i);
            r[SJ(kParamKeys[i])] = [member](CTokenFile& t, CEmitter& e, const std::string&) {
                return ReadRandRangeParam(t, e.*member);
            };
        }
        r[SJ("ブレンドタイプ")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            if (!ExpectToken(t, "="))
                return false;
            std::string token;
            int kind = CTokenFile::kError;
            if (!t.GetToken(token, kind))
                return false;
            const int value = MatchWord(token, {"標準", "加算"});
            // The result of the report becomes the result of the reader, and m_blendType keeps its
            // value. The direction and posture types further down also report an unknown word, but
            // then go on.
            if (value < 0)
                return ReportEngineError(SJ("解釈不能なブレンドタイプ【 %s 】です").c_str(), token.c_str());
            e.m_blendType = value;
            return true;
        };
        // The name goes straight into the emitter and may be a token of any kind, unlike the
        // target name, which has to be a string token.
        r[SJ("ポリゴン")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            int kind = CTokenFile::kError;
            return ExpectToken(t, "=") && t.GetToken(e.m_polygonName, kind);
        };
        r[SJ("フレーム参照")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            if (!ExpectToken(t, "="))
                return false;
            std::string token;
            int kind = CTokenFile::kError;
            if (!t.GetToken(token, kind))
                return false;
            // Two forms are read: the effect word alone gives 0, and the target word with an index
            // in brackets gives 1. "ターゲット[2]" stores reference 1 and target 2, and both are
            // written only after the closing bracket has been found.
            if (token == SJ("エフェクト")) {
                e.m_frameReference = 0;
                return true;
            }
            if (token != SJ("ターゲット"))
                return false;
            int target = 0;
            if (!ExpectToken(t, "[") || !ReadInt(t, target) || !ExpectToken(t, "]"))
                return false;
            e.m_frameReference = 1;
            e.m_frameReferenceTarget[0] = target;
            return true;
        };
        r[SJ("個数")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadIntKey(t, e.m_count);
        };
        // Only value is set, in frames: 1000 ms gives 30. The range keeps what it held.
        r[SJ("アルファフェードイン時間")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ExpectToken(t, "=") && ReadMilliseconds(t, e.m_alphaFadeInFrames.value);
        };
        r[SJ("アルファフェードアウト時間")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ExpectToken(t, "=") && ReadMilliseconds(t, e.m_alphaFadeOutFrames.value);
        };
        // This key and the frame key after it fill the same member, so the later one in the file
        // wins; 2000 ms and 60 frames store the same number.
        r[SJ("テクスチャアニメ時間")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ExpectToken(t, "=") && ReadMilliseconds(t, e.m_textureAnimeFrames);
        };
        r[SJ("テクスチャアニメフレーム")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadRealKey(t, e.m_textureAnimeFrames);
        };
        // One entry carries the start and the end angle together: "= 0, 360" sets start 0 and end
        // 360. Their ranges are not touched.
        const auto rotation = [](CParamWithRandRange CEmitter::*start, CParamWithRandRange CEmitter::*end) {
            return [start, end](CTokenFile& t, CEmitter& e, const std::string&) {
                return ReadPair(t, (e.*start).value, (e.*end).value);
            };
        };
        r[SJ("Ｘ軸自転角度")] = rotation(&CEmitter::m_startRotationX, &CEmitter::m_endRotationX);
        r[SJ("Ｙ軸自転角度")] = rotation(&CEmitter::m_startRotationY, &CEmitter::m_endRotationY);
        r[SJ("Ｚ軸自転角度")] = rotation(&CEmitter::m_startRotationZ, &CEmitter::m_endRotationZ);
        // The two numbers are written by index, not appended, so the emitter's vector must already
        // hold at least two elements.
        const auto pair = [](std::vector<float> CEmitter::*member) {
            return [member](CTokenFile& t, CEmitter& e, const std::string&) {
                return ReadPair(t, (e.*member)[0], (e.*member)[1]);
            };
        };
        r[SJ("Ｘ軸公転角度")] = pair(&CEmitter::m_revolutionAngleX);
        r[SJ("Ｙ軸公転角度")] = pair(&CEmitter::m_revolutionAngleY);
        r[SJ("Ｚ軸公転角度")] = pair(&CEmitter::m_revolutionAngleZ);
        r[SJ("Ｘ軸公転距離")] = pair(&CEmitter::m_revolutionDistanceX);
        r[SJ("Ｙ軸公転距離")] = pair(&CEmitter::m_revolutionDistanceY);
        r[SJ("Ｚ軸公転距離")] = pair(&CEmitter::m_revolutionDistanceZ);
        r[SJ("子フレーム")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadIntKey(t, e.m_childFrames);
        };
        r[SJ("自由落下")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            int value = 0;
            if (!ReadIntKey(t, value))
                return false;
            // Any nonzero integer counts as true, negative ones included.
            e.m_freeFall = value != 0;
            return true;
        };
        r[SJ("質量")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadRealKey(t, e.m_mass);
        };
        r[SJ("空気抵抗係数")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadRealKey(t, e.m_airResistance);
        };
        r[SJ("方向タイプ")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            if (!ExpectToken(t, "="))
                return false;
            std::string token;
            int kind = CTokenFile::kError;
            if (!t.GetToken(token, kind))
                return false;
            const int value = MatchWord(token, {"ランダム", "指定方向", "エミッタ方向", "エミッタ逆方向",
                                                "エミッタ座標系", "任意平面", "生成方向"});
            // An unknown word is reported, yet the reader returns true: the object goes on loading
            // with the m_directionType it had.
            if (value < 0)
                ReportEngineError(SJ("解釈不能な方向タイプ【 %s 】です").c_str(), token.c_str());
            else
                e.m_directionType = value;
            return true;
        };
        r[SJ("方向")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ExpectToken(t, "=") && ReadReal(t, e.m_direction.x) && ReadComma(t) &&
                   ReadReal(t, e.m_direction.y) && ReadComma(t) && ReadReal(t, e.m_direction.z);
        };
        r[SJ("方向角度")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadRealKey(t, e.m_directionAngle);
        };
        r[SJ("姿勢タイプ")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            if (!ExpectToken(t, "="))
                return false;
            std::string token;
            int kind = CTokenFile::kError;
            if (!t.GetToken(token, kind))
                return false;
            int value = MatchWord(token, {"なし", "カメラ", "移動方向", "移動＆飛行方向", "ターゲット",
                                          "飛行＆エミッタ移動方向"});
            // Digits are accepted beside the words, shifted by one: "0" stores 1 like "カメラ", and
            // "1" stores 2 like "移動方向". MatchWord gives -1 for both digits, so this has to run
            // before the test for an unknown word.
            if (token == "0")
                value = 1;
            else if (token == "1")
                value = 2;
            if (value < 0)
                ReportEngineError(SJ("解釈不能な方向タイプ【 %s 】です").c_str(), token.c_str());
            else
                e.m_postureType = value;
            return true;
        };
        r[SJ("ターゲット名")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            if (!ExpectToken(t, "="))
                return false;
            std::string token;
            int kind = CTokenFile::kError;
            // The token is read into a local first, so one of the wrong kind leaves m_targetName
            // as it was.
            if (!t.GetToken(token, kind) || kind != CTokenFile::kString)
                return false;
            e.m_targetName = token;
            return true;
        };
        r[SJ("エミッタ連動タイプ")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            return ReadIntKey(t, e.m_emitterLinkType);
        };
        r[SJ("ダメージ")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            // Cleared first, so a repeated key replaces the earlier numbers, while the key tracks
            // above append.
            e.m_damage.clear();
            return ReadList(t, [&] {
                int value = 0;
                if (!ReadInt(t, value))
                    return false;
                e.m_damage.push_back(value);
                return true;
            });
        };
        r[SJ("ソフトフォグエッジ")] = [](CTokenFile& t, CEmitter& e, const std::string&) {
            float value = 0.0f;
            if (!ReadRealKey(t, value))
                return false;
            // Read as a real but kept as a flag: 1, 1.0 and 0.5 all turn it on, and 0 turns it
            // off.
            e.m_softFogEdge = value != 0.0f;
            return true;
        };
        // Reads a value and drops it. Having a reader makes the key known, so a text that uses it
        // still loads instead of failing on an unknown token. The value must have the right form
        // all the same: a word in its place fails the object.
        const KeyReader dropInt = [](CTokenFile& t, CEmitter&, const std::string&) {
            int value = 0;
            return ReadIntKey(t, value);
        };
        for (const char* key : {"アップベクトルタイプ", "停止フレーム", "子移動方向タイプ"})
            r[SJ(key)] = dropInt;
        // Kept apart from dropInt because ReadInt refuses a token such as 1.5, while ReadReal
        // takes integers and reals.
        const KeyReader dropReal = [](CTokenFile& t, CEmitter&, const std::string&) {
            float value = 0.0f;
            return ReadRealKey(t, value);
        };
        for (const char* key : {"カーブＸ距離", "カーブＹ距離", "カーブＺ距離", "子傾き", "子傾き２"})
            r[SJ(key)] = dropReal;
        return r;
    }();
    return readers;
}

}  // namespace

// The result tells whether the entry was read, and known whether the key exists; ReadObject needs
// both to report unknown keys and leave bad values to the reader that met them. The texture key is
// handled here because it needs m_effectName and m_gameFolder, which the readers in the map are
// not given.
bool CParticleEffect::ReadEntry(CTokenFile& tokens, const std::string& key, CEmitter& emitter, bool& known) {
    if (key == SJ("テクスチャ")) {
        // Set before the list is read, so a failure inside it is not reported as an unknown key.
        known = true;
        bool first = true;
        return ReadList(tokens, [&] {
            std::string name;
            int kind = CTokenFile::kError;
            if (!tokens.GetToken(name, kind))
                return false;
            // All names are read to get past the list, but just the first is looked up: for "= a,
            // b, c" only a goes to FindTextureSequence.
            if (first)
                emitter.FindTextureSequence(name, m_effectName, m_gameFolder);
            first = false;
            return true;
        });
    }
    const auto& readers = KeyReaders();
    const auto found = readers.find(key);
    known = found != readers.end();
    // The && keeps found from being dereferenced when it is end().
    return known && found->second(tokens, emitter, key);
}

bool CParticleEffect::ReadObject(CTokenFile& tokens) {
    // Filled as a local and copied into m_emitters at the closing brace, so a failure midway
    // leaves no half-read emitter, while objects finished earlier stay. An empty pair of braces
    // gives an emitter with its defaults and the name.
    CEmitter emitter;
    int kind = CTokenFile::kError;
    if (!tokens.GetToken(emitter.m_name, kind) || !ExpectToken(tokens, "=") || !ExpectToken(tokens, "{"))
        return false;
    for (;;) {
        std::string token;
        if (!tokens.GetToken(token, kind))
            return false;
        if (token == "}") {
            m_emitters.push_back(emitter);
            return true;
        }
        bool known = false;
        if (!ReadEntry(tokens, token, emitter, known)) {
            if (!known)
                return ReportError(SJ("解析不能なオブジェクトトークン【 %s 】が現れました").c_str(),
                                   token.c_str());
            return false;
        }
    }
}

// Clear runs first, so the old emitters, loop frames and sound are gone even when the new text
// fails, and a sound has to be set after Read, not before. Each object entry then adds one emitter
// in file order, and a repeated loop entry overwrites the earlier number.
bool CParticleEffect::Read(const void* text, std::size_t size) {
    Clear();
    CTokenFile tokens(static_cast<const char*>(text), size);
    for (;;) {
        std::string token;
        int kind = CTokenFile::kError;
        if (!tokens.GetToken(token, kind)) {
            // GetToken returns false both at the end of the text and on a bad token, and kind
            // tells them apart. This is the one successful way out, and m_revision goes up only
            // here; Clear does not reset it, so it counts the completed reads of this effect.
            if (kind == CTokenFile::kEnd) {
                ++m_revision;
                return true;
            }
            return ReportError("%s", SJ("トークン取得エラー").c_str());
        }
        if (token == SJ("ループ開始フレーム")) {
            // ReadInt reports nothing itself, so this one message covers a missing "=" and a bad
            // number. On failure the member keeps the -1 from Clear, unless an earlier entry has
            // set it.
            if (!tokens.MatchToken("=") || !ReadInt(tokens, m_loopStartFrame))
                return ReportError("%s", SJ("ループ開始フレームの読み込みに失敗しました").c_str());
        } else if (token == SJ("ループ終了フレーム")) {
            if (!tokens.MatchToken("=") || !ReadInt(tokens, m_loopEndFrame))
                return ReportError("%s", SJ("ループ終了フレームの読み込みに失敗しました").c_str());
        } else if (token == SJ("オブジェクト")) {
            // An unknown key has already been reported inside ReadObject, so it leaves two
            // messages: the exact cause first, then the failed object.
            if (!ReadObject(tokens))
                return ReportError("%s", SJ("オブジェクトの読み込みに失敗しました").c_str());
        } else {
            return ReportError(SJ("解析不能な先頭トークン【 %s 】が現れました").c_str(), token.c_str());
        }
    }
}

}  // namespace sealengine
