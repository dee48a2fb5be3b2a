#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parts/sprites/decorated_text.h"
#include "parts/drawing/pixel_rect.h"
#include "parts/sprites/sprite.h"
#include "parts/sprites/text_decoration.h"
#include "parts/sprites/text_highlight_model.h"
#include "parts/sprites/text_line_sprite.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class CPixelLibrary;
class CPartCamera;
class CSpriteEngineWrapper;

// Kind 13: Shift-JIS text appended piece by piece (messages, logs, labels),
// one engine sprite per glyph, laid out left to right and line by line. The
// text is kept whole and as runs (each piece with the decoration it came
// with); runs are cut at line feeds into segments that own the pictures.
class CTextSprite : public CSprite {
public:
    CTextSprite(CSpriteEngineWrapper* engine, CPixelLibrary* graph);
    ~CTextSprite() override;
    CTextSprite(const CTextSprite&) = delete;
    CTextSprite& operator=(const CTextSprite&) = delete;

    int AddRef() override { return ++m_refCount; }
    int Release() override;

    void AddText(const std::string& text);
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_wholeText; }
    // Taken anew, unique in the process, whenever the whole text or the
    // style may change (a restyle lays the text out anew): a stamp seen
    // before means this sprite with the text and style it had then.
    std::uint64_t GetTextStamp() const { return m_textStamp; }
    void ClearLines();
    void ClearRuns();
    // Drops everything up to and including the first line feed.
    void EraseFirstLine();
    // The whole text again as one run in the current decoration.
    void Relayout();

    void SetCharSpriteProperty(const CCharSpriteProperty& style);
    const CCharSpriteProperty& GetCharSpriteProperty() const { return m_decoration.m_style; }
    void SetFontType(int type);
    void SetFontSize(int size);
    void SetTextColor(int r, int g, int b);
    void SetBoldWeight(float weight);
    void SetEdgeColor(int r, int g, int b);
    void SetEdgeWeight(float weight);
    void SetCharacterSpacing(int pixels);
    int GetCharacterSpacing() const { return m_decoration.m_characterSpacing; }
    void SetLineSpacing(int pixels);
    int GetLineSpacing() const { return m_decoration.m_lineSpacing; }
    void SetSpaceAtLineBreak(bool on);
    bool GetSpaceAtLineBreak() const { return m_spaceAtLineBreak; }
    void SetClipRect(int x, int y, int width, int height);
    const CPixelRect& GetClipRect() const { return m_clipRect; }
    void SetHighlight(int start, int length, int r, int g, int b);
    void AddHighlight(int start, int length, int r, int g, int b);
    void ClearHighlights();

    // The part sprite operations.
    int GetKind() const override { return kSpriteKindText; }
    int GetSpriteCount() const override { return 1; }
    bool IsDirty() const override { return m_changed; }
    void ClearDirty() override { m_changed = false; }
    void UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY, float rotX, float rotY,
                         float rotZ, const CPartCamera& projection) override;
    void SetZ(int z) override;
    void SetShow(bool shown) override;
    void SetAlpha(int alpha) override;
    void SetDrawFilter(int filter) override;
    void SetAlphaClipper(int number) override;
    void SetAddColor(int r, int g, int b) override;
    void SetMultiplyColor(int r, int g, int b) override;
    void SetRenderFlags(int linearFilter, bool mipmap) override;
    bool HasContent() const override { return !m_segments.empty(); }
    int GetSpriteNumber() const override { return -1; }
    void GetSpriteNumbers(std::vector<int>& numbers) const override;
    bool HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY, float rotX,
                 float rotY, float rotZ, const CPartCamera& projection, bool pixelTest) override;
    int GetLeft(float x, float y, int originMode, float scaleX, float scaleY, float rotX, float rotY,
                float rotZ, const CPartCamera& projection) const override;
    int GetTop(float x, float y, int originMode, float scaleX, float scaleY, float rotX, float rotY,
               float rotZ, const CPartCamera& projection) const override;
    int GetWidth() const override;
    int GetHeight() const override;
    void Update(int) override {}
    // Nothing here changes with time.
    bool IsTimeDriven() const override { return false; }
    void Restart() override {}
    bool IsRotatable() const override { return false; }
    bool IsScalable() const override { return false; }
    bool Save(fileimage::CFileImageMaker& writer) const override;
    bool Load(fileimage::CFileImageAnalyser& reader) override;

    // Screen box of the shown text after the last UpdateTransform.
    const CPixelRect& GetBox() const { return m_box; }
    const std::vector<std::unique_ptr<CTextLineSprite>>& GetSegments() const { return m_segments; }
    const std::vector<std::unique_ptr<CDecoratedText>>& GetRuns() const { return m_runs; }

private:
    // Cuts the text at line feeds and appends the segments in the style.
    void AppendSegments(const std::string& text, const CTextDecoration& decoration);
    // The box size UpdateTransform gives: widest row and total height, cut to
    // the clip rectangle when it has one.
    void MeasureBox(int* width, int* height) const;
    // Widest row and total height of the laid-out text, unclipped.
    void MeasureRows(int* widest, int* height) const;
    bool ClipIsSet() const { return m_clipRect.m_width > 0 && m_clipRect.m_height > 0; }
    void SetSpacings(int characterSpacing, int lineSpacing);
    // Something the pictures show changed (text, style, spacing, highlights,
    // clip): the sprite is dirty and the next placing lays the text out anew.
    void Touch();
    // Whether every picture holds the setting `bit` with a value for which
    // `same` is true; else the caller hands it to every picture.
    bool IsKept(unsigned bit, bool same) const { return (m_kept & bit) != 0 && same; }

    // The per-picture settings last handed to every picture. A bit of
    // m_kept says every picture holds that value; the bits are dropped
    // whenever pictures may have been made or replaced (new segments, a
    // layout that builds highlight pictures), so that the next call reaches
    // them all. An unchanged frame then walks no line.
    enum : unsigned {
        kKeptZ = 1u << 0,
        kKeptShow = 1u << 1,
        kKeptAlpha = 1u << 2,
        kKeptFilter = 1u << 3,
        kKeptClipper = 1u << 4,
        kKeptAdd = 1u << 5,
        kKeptMultiply = 1u << 6,
        kKeptFlags = 1u << 7,
    };
    struct SSettings {
        int m_z = 0;
        bool m_shown = false;
        int m_alpha = 0;
        int m_filter = 0;
        int m_clipper = 0;
        int m_add[3] = {0, 0, 0};
        int m_multiply[3] = {0, 0, 0};
        int m_linearFilter = 0;
        bool m_mipmap = false;
    };

    int m_refCount = 1;
    CTextDecoration m_decoration;
    std::vector<std::unique_ptr<CDecoratedText>> m_runs;
    std::vector<CTextHighlightModel> m_highlights;
    CPixelRect m_box;
    std::vector<std::unique_ptr<CTextLineSprite>> m_segments;
    CSpriteEngineWrapper* m_engine;
    CPixelLibrary* m_graph;
    CPixelRect m_clipRect;
    bool m_spaceAtLineBreak = false;
    bool m_changed = true;
    std::string m_wholeText;
    std::uint64_t m_textStamp;
    // The place the text was last laid out at (valid until Touch): the same
    // place over the same text gives the same pictures, so it is not laid
    // out again. Floats are compared by their bits.
    bool m_laidOut = false;
    std::uint32_t m_laidX = 0;
    std::uint32_t m_laidY = 0;
    int m_laidOrigin = 0;
    unsigned m_kept = 0;
    SSettings m_settings;
};

}  // namespace partsengine
