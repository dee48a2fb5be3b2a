/*
 * Fills a graphic key with neutral values or from one record, which is copied whole into 23
 * four-byte cells (92 / 4) and then picked apart by cell number.
 */
#include "parts/flat/flat_key_data_graphic.h"

#include <cstring>

#include "foundation/files/file_image_analyser.h"

namespace partsengine {

// Same values as the member initialisers: scale 1, multiply 255 and alpha 255 leave a state's
// scale, colours and alpha as they are when folded in.
void CFlatKeyDataGraphic::Reset() {
    m_x = m_y = 0.0f;
    m_scaleX = m_scaleY = 1.0f;
    m_clipX = m_clipY = m_clipWidth = m_clipHeight = 0;
    m_rotationX = m_rotationY = m_rotationZ = 0.0f;
    m_originX = m_originY = 0;
    m_flipVertical = m_flipHorizontal = 0;
    m_multiplyRed = m_multiplyGreen = m_multiplyBlue = 255;
    m_addRed = m_addGreen = m_addBlue = 0;
    m_drawFilter = 0;
    m_alpha = 255;
}

bool CFlatKeyDataGraphic::Read(int version, fileimage::CFileImageAnalyser& reader, CFlatKeyDataGraphic& key) {
    if (reader.GetRemaining() < kRecordSize)
        return false;
    // One bounds check for the whole record: an animation holds a key for
    // every frame of every graphic layer.
    std::uint32_t cells[kRecordSize / 4];
    reader.ReadBytes(cells, kRecordSize);
    const auto asInt = [&cells](int i) { return static_cast<std::int32_t>(cells[i]); };
    // Copies the bits instead of converting the number: the cell 0x3F800000 gives 1.0f, where a
    // cast would give 1065353216.0f.
    const auto asFloat = [&cells](int i) {
        float value = 0.0f;
        std::memcpy(&value, &cells[i], sizeof value);
        return value;
    };
    // Both forms take the same two cells, so the cell numbers below hold for every version.
    key.m_x = version >= 5 ? asFloat(0) : static_cast<float>(asInt(0));
    key.m_y = version >= 5 ? asFloat(1) : static_cast<float>(asInt(1));
    key.m_scaleX = asFloat(2);
    key.m_scaleY = asFloat(3);
    key.m_rotationX = asFloat(4);
    key.m_rotationY = asFloat(5);
    key.m_rotationZ = asFloat(6);
    key.m_addRed = asInt(7);
    key.m_addGreen = asInt(8);
    key.m_addBlue = asInt(9);
    key.m_multiplyRed = asInt(10);
    key.m_multiplyGreen = asInt(11);
    key.m_multiplyBlue = asInt(12);
    key.m_alpha = asInt(13);
    key.m_clipX = asInt(14);
    key.m_clipY = asInt(15);
    key.m_clipWidth = asInt(16);
    key.m_clipHeight = asInt(17);
    key.m_drawFilter = asInt(18);
    key.m_originX = asInt(19);
    key.m_originY = asInt(20);
    // Just an exact 1 sets a flip; 2 or -1 reads as 0.
    key.m_flipVertical = asInt(21) == 1 ? 1 : 0;
    key.m_flipHorizontal = asInt(22) == 1 ? 1 : 0;
    return true;
}

}  // namespace partsengine
