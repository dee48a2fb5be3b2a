// The ".3de" writer: effect -> text, CR LF lines, reals with six decimals
// in the C locale whatever the process's.
#include <charconv>
#include <string>

#include "engine3d/resources/effects/particle_effect.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"

namespace sealengine {

namespace {

using common::SJ;

// "%f": the float as a double with six decimals, locale-free.
std::string Real(float value) {
    // The largest finite float has 39 digits before the point, so sign, point and six decimals
    // bring the longest text to 47 characters. The buffer cannot run out for a finite value, which
    // is why result.ec is not looked at.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    // to_chars adds no closing NUL, so the length has to come from result.ptr.
    return std::string(buffer, result.ptr);
}

std::string Int(int value) {
    return std::to_string(value);
}

// "%s" stops at the first NUL byte. A lead byte left without its trail byte
// by that cut is dropped too: it would swallow the closing quote.
std::string Text(const std::string& text) {
    std::string cut(text.c_str());
    std::size_t i = 0;
    while (i < cut.size()) {
        // The walk starts at the front because a Shift-JIS trail byte can have the same value as a
        // lead byte; only counting whole characters from the start tells them apart.
        const std::size_t width = common::IsLeadByte(static_cast<unsigned char>(cut[i])) ? 2 : 1;
        // For the bytes 61 62 83 the walk reaches i = 2, sees a lead byte of width 2, and 4 > 3
        // stops it, so the result is "ab". Text that ends on a whole character leaves i at its
        // size and the resize changes nothing.
        if (i + width > cut.size())
            break;
        i += width;
    }
    cut.resize(i);
    return cut;
}

// Chains text into the image maker and settles the encoding by the argument's type. It only refers
// to the maker, which must outlive it.
class CWriter {
public:
    explicit CWriter(fileimage::CFileImageMaker& maker) : m_maker(maker) {}

    // Takes bytes as they are: the results of Real, Int, Text and Word are already ASCII or
    // Shift-JIS.
    CWriter& operator<<(const std::string& text) {
        m_maker.WriteStringBody(text);
        return *this;
    }
    // Takes UTF-8 literals and converts them. Handing it the c_str() of a string that is already
    // Shift-JIS would convert the text twice.
    CWriter& operator<<(const char* utf8) {
        m_maker.WriteStringBody(SJ(utf8));
        return *this;
    }

private:
    fileimage::CFileImageMaker& m_maker;
};

// Uses the value as an index into the words, so their order is part of the format: 1 in {"直線",
// "ベジェ"} gives "ベジェ". A negative value or one past the last word returns false and leaves word as
// it was.
bool Word(int value, std::initializer_list<const char*> words, std::string& word) {
    if (value < 0 || static_cast<std::size_t>(value) >= words.size())
        return false;
    word = SJ(words.begin()[value]);
    return true;
}

// The words must stay in the order of the enumerators' values: None, Linear, SphericalLinear.
bool InterpolationWord(InterpolationType type, std::string& word) {
    return Word(static_cast<int>(type), {"なし", "線形", "球面線形"}, word);
}

// Looks the word up before writing, so a refused value leaves no half-written key behind.
bool WriteWordKey(CWriter& w, const char* key, int value, std::initializer_list<const char*> words) {
    std::string word;
    if (!Word(value, words, word))
        return false;
    w << "\t" << key << " =\r\n\t\t" << word << "\r\n\r\n";
    return true;
}

// The range is written even when it is 0, so each such key has two numbers.
void WriteRandRangeParam(CWriter& w, const char* key, const CParamWithRandRange& param) {
    w << "\t" << key << " = " << Real(param.value) << ", " << Real(param.range) << "\r\n\r\n";
}

void WriteFloatKey(CWriter& w, const char* key, float value) {
    w << "\t" << key << " = " << Real(value) << "\r\n\r\n";
}

void WriteIntKey(CWriter& w, const char* key, int value) {
    w << "\t" << key << " = " << Int(value) << "\r\n\r\n";
}

// Items joined by ",\r\n" after a header, then the closing text; false when
// an item has no word.
template <class Item, class Format>
bool WriteList(CWriter& w, const char* key, const std::vector<Item>& items, Format format, const char* tail) {
    // The header goes out before the items are looked at, so an empty list still yields a header
    // and the tail. Callers that want the key left out must test for that themselves.
    w << "\t" << key << " =\r\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string line;
        // On failure the header and the earlier items stay in the maker. The false has to travel
        // up to CParticleEffect::Write, which then drops the whole text.
        if (!format(items[i], line))
            return false;
        if (i > 0)
            w << ",\r\n";
        w << line;
    }
    w << tail;
    return true;
}

// Writes a track with one number per key, picked by a member pointer. An empty track writes
// nothing and counts as success.
template <class Key, class Value>
bool WriteScalarList(CWriter& w, const char* key, const std::vector<Key>& keys, float Value::*member) {
    if (keys.empty())
        return true;
    return WriteList(
        w, key, keys,
        [member](const Key& k, std::string& line) {
            std::string word;
            if (!InterpolationWord(k.interpolation, word))
                return false;
            // Frame 1, size 0.5 and Linear become "{ 1, 0.500000, 線形 }" behind two tabs.
            line = "\t\t{ " + Int(k.frame) + ", " + Real(k.value.*member) + ", " + word + " }";
            return true;
        },
        "\r\n\r\n");
}

// Like WriteScalarList, but three getters pick the numbers. Callers name Key explicitly because a
// lambda converts to these function pointers only when Key need not be deduced from them.
template <class Key>
bool WriteTripleList(CWriter& w, const char* key, const std::vector<Key>& keys, float (*a)(const Key&),
                     float (*b)(const Key&), float (*c)(const Key&)) {
    if (keys.empty())
        return true;
    return WriteList(
        w, key, keys,
        [&](const Key& k, std::string& line) {
            std::string word;
            if (!InterpolationWord(k.interpolation, word))
                return false;
            line = "\t\t{ " + Int(k.frame) + ", " + Real(a(k)) + ", " + Real(b(k)) + ", " + Real(c(k)) +
                   ", " + word + " }";
            return true;
        },
        "\r\n\r\n");
}

// The formatter cannot fail, so the result is true whatever the values are and callers ignore it.
// The list ends with one CR LF and no blank line.
bool WriteRealsList(CWriter& w, const char* key, const std::vector<float>& values) {
    return WriteList(
        w, key, values,
        [](float value, std::string& line) {
            line = "\t\t" + Real(value);
            return true;
        },
        "\r\n");
}

// Entry i names the member that CEmitter::GetParam(i) gives, so this order and that of the first
// nine parameters must change together.
const char* const kSizeParams[] = {"開始サイズ",   "終了サイズ",   "開始Ｘサイズ",
                                   "終了Ｘサイズ", "開始Ｙサイズ", "終了Ｙサイズ",
                                   "オフセットＸ", "オフセットＹ", "オフセットＺ"};

// Writes one emitter as a named block with its keys in a fixed order. It returns false at the
// first value that has no word, with the text so far still in the writer.
bool WriteObject(CWriter& w, const CEmitter& e) {
    w << "オブジェクト \"" << Text(e.m_name) << "\" = {\r\n";
    if (!WriteWordKey(w, "種類", e.m_kind, {"ビルボード", "ポリゴンオブジェクト", "カメラ", "カメラ振動"}) ||
        !WriteWordKey(w, "移動タイプ", e.m_moveType, {"直線", "ベジェ"}) ||
        !WriteWordKey(w, "生成位置タイプ", e.m_spawnPositionType, {"標準", "球", "水平面"}))
        return false;
    WriteFloatKey(w, "生成距離", e.m_spawnDistance);
    // A copy, because the emitter is const and the stand-by key below must not show up in it.
    std::vector<EmitterPosKey> positions = e.m_positionKeys;
    // The position list is not left out when empty, unlike the tracks after it: one linear key
    // with a default position is written instead. Reading the text back therefore gives one key
    // where there were none.
    if (positions.empty()) {
        positions.emplace_back();
        positions.back().interpolation = InterpolationType::Linear;
        positions.back().value = CEmitterPos();
    }
    const bool positionsWritten = WriteList(
        w, "位置リスト", positions,
        [](const EmitterPosKey& k, std::string& line) {
            std::string word;
            if (!InterpolationWord(k.interpolation, word))
                return false;
            // The interpolation word stands between z and the radius, not at the end as in the
            // other tracks.
            line = "\t\t{ " + Int(k.frame) + ", " + Real(k.value.x) + ", " + Real(k.value.y) + ", " +
                   Real(k.value.z) + ", " + word + ", " + Real(k.value.radius) + ", " + Real(k.value.angle) +
                   " }";
            return true;
        },
        "\r\n\r\n");
    // The || chain stops at the first track that fails. The colour tracks write only r, g and b,
    // so a key's alpha is not stored.
    if (!positionsWritten || !WriteScalarList(w, "サイズリスト", e.m_sizeKeys, &CEmitterSize::size) ||
        !WriteScalarList(w, "Ｘサイズリスト", e.m_sizeXKeys, &CEmitterSize::size) ||
        !WriteScalarList(w, "Ｙサイズリスト", e.m_sizeYKeys, &CEmitterSize::size) ||
        !WriteTripleList<EmitterRotateKey>(
            w, "回転リスト", e.m_rotationKeys, [](const EmitterRotateKey& k) { return k.value.x; },
            [](const EmitterRotateKey& k) { return k.value.y; },
            [](const EmitterRotateKey& k) { return k.value.z; }) ||
        !WriteScalarList(w, "アルファリスト", e.m_alphaKeys, &CFrameMulAlpha::alpha) ||
        !WriteTripleList<MulColorKey>(
            w, "乗算カラーリスト", e.m_mulColorKeys, [](const MulColorKey& k) { return k.value.r; },
            [](const MulColorKey& k) { return k.value.g; }, [](const MulColorKey& k) { return k.value.b; }) ||
        !WriteTripleList<AddColorKey>(
            w, "加算カラーリスト", e.m_addColorKeys, [](const AddColorKey& k) { return k.value.r; },
            [](const AddColorKey& k) { return k.value.g; }, [](const AddColorKey& k) { return k.value.b; }))
        return false;
    for (int i = 0; i < 9; ++i)
        WriteRandRangeParam(w, kSizeParams[i], e.*CEmitter::GetParam(i));
    // Empty names are written as "" too, so each name keeps its slot number when read back.
    WriteList(
        w, "テクスチャ", e.m_textureNames,
        [](const std::string& name, std::string& line) {
            line = "\t\t\"" + Text(name) + "\"";
            return true;
        },
        "\r\n");
    if (!WriteWordKey(w, "ブレンドタイプ", e.m_blendType, {"標準", "加算"}))
        return false;
    WriteFloatKey(w, "テクスチャアニメフレーム", e.m_textureAnimeFrames);
    w << "\t"
      << "ポリゴン"
      << " =\r\n\t\t\"" << Text(e.m_polygonName) << "\"\r\n\r\n";
    w << "\t"
      << "フレーム参照"
      << " =\r\n";
    // Only the first target index is stored, and an empty vector counts as index 0. Values other
    // than 0 and 1 have no word and fail the write.
    if (e.m_frameReference == 0)
        w << "\t\t"
          << "エフェクト"
          << "\r\n";
    else if (e.m_frameReference == 1)
        w << "\t\t"
          << "ターゲット"
          << "[" << Int(e.m_frameReferenceTarget.empty() ? 0 : e.m_frameReferenceTarget[0]) << "]\r\n";
    else
        return false;
    w << "\r\n";
    WriteIntKey(w, "個数", e.m_count);
    WriteRandRangeParam(w, "アルファフェードインフレーム", e.m_alphaFadeInFrames);
    WriteRandRangeParam(w, "アルファフェードアウトフレーム", e.m_alphaFadeOutFrames);
    WriteRealsList(w, "Ｘ軸公転角度", e.m_revolutionAngleX);
    WriteRealsList(w, "Ｙ軸公転角度", e.m_revolutionAngleY);
    WriteRealsList(w, "Ｚ軸公転角度", e.m_revolutionAngleZ);
    WriteRealsList(w, "Ｘ軸公転距離", e.m_revolutionDistanceX);
    WriteRealsList(w, "Ｙ軸公転距離", e.m_revolutionDistanceY);
    WriteRealsList(w, "Ｚ軸公転距離", e.m_revolutionDistanceZ);
    WriteIntKey(w, "子フレーム", e.m_childFrames);
    WriteRandRangeParam(w, "速度", e.m_speed);
    WriteRandRangeParam(w, "加速度", e.m_acceleration);
    WriteRandRangeParam(w, "移動距離", e.m_moveDistance);
    WriteRandRangeParam(w, "移動カーブ", e.m_moveCurve);
    WriteIntKey(w, "自由落下", e.m_freeFall ? 1 : 0);
    WriteFloatKey(w, "質量", e.m_mass);
    WriteFloatKey(w, "空気抵抗係数", e.m_airResistance);
    WriteRandRangeParam(w, "開始Ｘ回転角度", e.m_startRotationX);
    WriteRandRangeParam(w, "終了Ｘ回転角度", e.m_endRotationX);
    WriteRandRangeParam(w, "開始Ｙ回転角度", e.m_startRotationY);
    WriteRandRangeParam(w, "終了Ｙ回転角度", e.m_endRotationY);
    WriteRandRangeParam(w, "開始Ｚ回転角度", e.m_startRotationZ);
    WriteRandRangeParam(w, "終了Ｚ回転角度", e.m_endRotationZ);
    std::string word;
    // Word is called directly because this entry ends with a single CR LF, where WriteWordKey
    // would add a blank line.
    if (!Word(e.m_postureType,
              {"なし", "カメラ", "移動方向", "移動＆飛行方向", "ターゲット", "飛行＆エミッタ移動方向"}, word))
        return false;
    w << "\t"
      << "姿勢タイプ"
      << " =\r\n\t\t" << word << "\r\n";
    w << "\t"
      << "ターゲット名"
      << " = \"" << Text(e.m_targetName) << "\"\r\n";
    // The link type is written as a bare number, so no value of it is refused.
    w << "\t"
      << "エミッタ連動タイプ"
      << " =\r\n\t\t" << Int(e.m_emitterLinkType) << "\r\n";
    if (!Word(e.m_directionType,
              {"ランダム", "指定方向", "エミッタ方向", "エミッタ逆方向", "エミッタ座標系", "任意平面",
               "生成方向"},
              word))
        return false;
    w << "\t"
      << "方向タイプ"
      << " =\r\n\t\t" << word << "\r\n";
    w << "\t"
      << "方向"
      << " =\r\n\t\t" << Real(e.m_direction.x) << ", " << Real(e.m_direction.y) << ", "
      << Real(e.m_direction.z) << "\r\n";
    WriteFloatKey(w, "方向角度", e.m_directionAngle);
    WriteList(
        w, "ダメージ", e.m_damage,
        [](int value, std::string& line) {
            line = "\t\t" + Int(value);
            return true;
        },
        "\r\n");
    WriteIntKey(w, "ソフトフォグエッジ", e.m_softFogEdge ? 1 : 0);
    w << "}\r\n\r\n";
    return true;
}

}  // namespace

// Builds the whole text in a local maker and hands it over only at the end. If an emitter cannot
// be written, the result is false and the caller's bytes stay unchanged.
bool CParticleEffect::Write(std::vector<std::uint8_t>& bytes) const {
    fileimage::CFileImageMaker maker;
    CWriter w(maker);
    // -1 means that no loop frame is set. The two frames are tested separately, so one may be
    // written without the other.
    if (m_loopStartFrame != -1)
        w << "\t"
          << "ループ開始フレーム"
          << " = " << Int(m_loopStartFrame) << "\r\n\r\n";
    if (m_loopEndFrame != -1)
        w << "\t"
          << "ループ終了フレーム"
          << " = " << Int(m_loopEndFrame) << "\r\n\r\n";
    for (const CEmitter& emitter : m_emitters) {
        if (!WriteObject(w, emitter))
            return false;
    }
    bytes = maker.GetVector();
    return true;
}

}  // namespace sealengine
