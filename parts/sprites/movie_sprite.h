#pragma once

#include "parts/sprites/target_sprite.h"

namespace partsengine {

// Kind 22: an engine sprite of a given size filled with one colour, whose
// number the script hands to whatever plays a movie into it.
class CMovieSprite : public CTargetSprite {
public:
    CMovieSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph);

    // A new size drops the picture first; the same size only refills it.
    bool Create(int width, int height, int r, int g, int b);
    // Drops the picture; the stored size and colour become 0.
    bool ReleaseMovie();

    int GetKind() const override { return kSpriteKindMovie; }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    bool Save(fileimage::CFileImageMaker& writer) const override;
    bool Load(fileimage::CFileImageAnalyser& reader) override;

private:
    void Forget();

    int m_width = 0;
    int m_height = 0;
    int m_r = 0;
    int m_g = 0;
    int m_b = 0;
};

}  // namespace partsengine
