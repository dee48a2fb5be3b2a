#pragma once

#include <array>
#include <string>
#include <vector>

#include "parts/sprites/char_sprite_property.h"
#include "parts/drawing/ll_sprite_list.h"
#include "parts/drawing/pixel_rect.h"
#include "parts/sprites/sprite.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class CPartCamera;
class CSpriteEngineWrapper;

// Kind 16: an integer drawn as a row of character pictures, from one CG per
// character (mode 0, a pattern with one integer conversion), from the cells
// of one CG (mode 1) or with a font (mode 2). Codes 0..9 are the digits, 10
// the minus sign and 11 the comma.
class CNumeralSprite : public CSprite {
public:
    static constexpr int kCellCount = 12;
    // Zero padding beyond this is refused: every character is a sprite of
    // its own, and an int has ten digits.
    static constexpr int kMaxDigitCount = 256;

    explicit CNumeralSprite(CSpriteEngineWrapper* engine);
    ~CNumeralSprite() override = default;
    CNumeralSprite(const CNumeralSprite&) = delete;
    CNumeralSprite& operator=(const CNumeralSprite&) = delete;

    int AddRef() override { return ++m_refCount; }
    int Release() override;

    void SetCG(const std::string& pattern);
    void SetCutCG(const std::string& name, const std::vector<int>& cellWidths);
    void SetFont(const CCharSpriteProperty& style);
    std::string GetCGName() const { return m_cgName; }
    CCharSpriteProperty GetFont() const { return m_style; }
    int GetMode() const { return m_mode; }
    // Modes 0 (CG per character), 1 (cut CG), 2 (font); others are refused.
    void SetMode(int mode);
    const std::array<int, kCellCount>& GetCellWidths() const { return m_cellWidths; }
    const CPixelRect& GetClipRect() const { return m_clipRect; }
    // False, with nothing changed, for a count above kMaxDigitCount; a count
    // below 1 pads nothing.
    bool SetDigitCount(int count);
    int GetDigitCount() const { return m_digitCount; }
    void SetClipRect(int x, int y, int width, int height);

    // These only store; the caller rebuilds afterwards.
    void SetValue(int value) { m_value = value; }
    int GetValue() const { return m_value; }
    void SetCommaFlag(bool on) { m_comma = on; }
    bool GetCommaFlag() const { return m_comma; }
    void SetFullWidth(bool on) { m_fullWidth = on; }
    bool GetFullWidth() const { return m_fullWidth; }
    void SetSpacing(int pixels) { m_spacing = pixels; }
    int GetSpacing() const { return m_spacing; }
    // Only marks the sprite changed; the next SetShow applies it.
    void SetZeroDisplay(bool on);
    bool GetZeroDisplay() const { return m_zeroDisplay; }

    // The codes of the value, left to right.
    std::vector<int> GetCharacterCodes() const;
    void Rebuild();

    // The part sprite operations.
    int GetKind() const override { return kSpriteKindNumeral; }
    int GetSpriteCount() const override { return 1; }
    bool IsDirty() const override { return m_dirty; }
    void ClearDirty() override { m_dirty = false; }
    void UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY, float rotX, float rotY,
                         float rotZ, const CPartCamera& projection) override;
    void SetZ(int z) override;
    void SetShow(bool shown) override;
    void SetAlpha(int alpha) override;
    void SetDrawFilter(int filter) override;
    void SetAlphaClipper(int number) override;
    void SetAddColor(int r, int g, int b) override { m_characters.SetAddColor(r, g, b); }
    void SetMultiplyColor(int r, int g, int b) override { m_characters.SetMultiplyColor(r, g, b); }
    void SetRenderFlags(int linearFilter, bool mipmap) override;
    bool HasContent() const override { return m_characters.GetCount() > 0; }
    int GetSpriteNumber() const override { return -1; }
    void GetSpriteNumbers(std::vector<int>& numbers) const override;
    bool HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY, float rotX,
                 float rotY, float rotZ, const CPartCamera& projection, bool pixelTest) override;
    int GetLeft(float x, float y, int originMode, float scaleX, float scaleY, float rotX, float rotY,
                float rotZ, const CPartCamera& projection) const override;
    int GetTop(float x, float y, int originMode, float scaleX, float scaleY, float rotX, float rotY,
               float rotZ, const CPartCamera& projection) const override;
    int GetWidth() const override { return m_totalWidth; }
    int GetHeight() const override { return m_totalHeight; }
    void Update(int) override {}
    void Restart() override {}
    bool IsRotatable() const override { return false; }
    bool IsScalable() const override { return false; }
    bool Save(fileimage::CFileImageMaker& writer) const override;
    bool Load(fileimage::CFileImageAnalyser& reader) override;

    const CLLSpriteList& GetCharacters() const { return m_characters; }

private:
    template <typename F>
    void ForEachSprite(F&& f);
    void FillCharacter(CLLSprite& handle, int code);

    int m_minusCode = 10;
    int m_commaCode = 11;
    int m_refCount = 1;
    std::string m_cgName;
    int m_mode = 0;
    std::array<int, kCellCount> m_cellWidths{};
    CCharSpriteProperty m_style;
    bool m_fullWidth = false;
    int m_value = 0;
    bool m_comma = false;
    int m_spacing = 0;
    int m_digitCount = 0;
    bool m_zeroDisplay = true;
    CLLSpriteList m_characters;
    // The code of each character, for SetShow's walk over leading zeros.
    std::vector<int> m_codes;
    int m_totalWidth = 0;
    int m_totalHeight = 0;
    CSpriteEngineWrapper* m_engine;
    CPixelRect m_clipRect;
    bool m_dirty = true;
};

}  // namespace partsengine
