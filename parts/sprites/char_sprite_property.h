#pragma once

#include "parts/sprites/make_clamped_color.h"

namespace chipmunk {
class CTextSpriteProperty;
}

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

// The text style of the parts: text sprites, numerals drawn with a font,
// construction text steps and the widgets' text boxes.
class CCharSpriteProperty {
public:
    CCharSpriteProperty() = default;
    // Both colours clamped per component, alpha 255.
    CCharSpriteProperty(int fontType, int fontSize, int r, int g, int b, float boldWeight, float edgeWidth,
                        int edgeR, int edgeG, int edgeB);
    virtual ~CCharSpriteProperty() = default;
    CCharSpriteProperty(const CCharSpriteProperty&) = default;
    CCharSpriteProperty& operator=(const CCharSpriteProperty&) = default;

    // All twelve values equal, the floats compared exactly.
    bool Equals(const CCharSpriteProperty& other) const;
    // The pixel height of one character cell: the size made even plus both
    // sides of the thicker of bold and edge (each capped at the size).
    int GetCellSize() const;

    // The sprite engine's text style for this one (colours with alpha 255).
    void ToTextSpriteProperty(chipmunk::CTextSpriteProperty& out) const;
    // Makes this the sprite engine's current text style; false without an engine.
    bool ApplyToSpriteEngine() const;

    // The style as the save images keep it: font type, size, colour b, g, r,
    // bold weight, edge width, edge colour b, g, r (alphas are not kept).
    void Save(fileimage::CFileImageMaker& writer) const;
    // Reads that back with the colours clamped and alpha 255; false when
    // short, leaving the style unchanged.
    bool Load(fileimage::CFileImageAnalyser& reader);

    int m_fontType = 0;
    int m_fontSize = 16;
    CColor m_color{255, 255, 255, 255};
    float m_boldWeight = 0.0f;
    float m_edgeWidth = 0.0f;
    CColor m_edgeColor{0, 0, 0, 255};
};

}  // namespace partsengine
