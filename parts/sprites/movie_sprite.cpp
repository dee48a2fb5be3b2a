/*
 * Keeps one engine sprite filled with a single colour, as a surface of known size. Create makes or
 * refills it, ReleaseMovie drops it, and Load goes through Create again. The stored size and
 * colour describe the present picture and are 0 when there is none; saving writes only these,
 * never the pixels.
 */
#include "parts/sprites/movie_sprite.h"

#include "foundation/debug_printf.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"

namespace partsengine {

CMovieSprite::CMovieSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph)
    : CTargetSprite(engine, factory, graph) {}

void CMovieSprite::Forget() {
    m_picture.ReleaseSprite();
    m_width = m_height = m_r = m_g = m_b = 0;
}

bool CMovieSprite::Create(int width, int height, int r, int g, int b) {
    // An unchanged size keeps the sprite and refills it.
    if (width != m_width || height != m_height) {
        Forget();
        if (width < 1 || !m_picture.CreateSurface(width, height)) {
            common::DebugPrintf("%s",
                                common::SJ("【ムービーパーツ】スプライトの作成に失敗しました。").c_str());
            return false;
        }
    }
    if (!m_picture.FillColor(0, 0, width, height, r, g, b)) {
        common::DebugPrintf("%s",
                            common::SJ("【ムービーパーツ】スプライトの塗りつぶしに失敗しました。").c_str());
        return false;
    }
    // Stored only after the fill succeeded, so after a failed first fill the size is still 0 and
    // the next Create makes a new surface.
    m_width = width;
    m_height = height;
    m_r = r;
    m_g = g;
    m_b = b;
    return true;
}

bool CMovieSprite::ReleaseMovie() {
    Forget();
    return true;
}

bool CMovieSprite::Save(fileimage::CFileImageMaker& writer) const {
    writer.GetVector().push_back(HasContent() ? 1 : 0);
    for (int value : {m_width, m_height, m_r, m_g, m_b}) {
        writer.WriteInt(value);
    }
    return true;
}

bool CMovieSprite::Load(fileimage::CFileImageAnalyser& reader) {
    std::uint8_t has = 0;
    std::int32_t v[5] = {};
    if (!reader.ReadBytes(&has, 1)) {
        return false;
    }
    for (std::int32_t& value : v) {
        if (!reader.ReadInt(value)) {
            return false;
        }
    }
    // Dropping the old picture first makes Create build a new one even when the saved size is the
    // same. A flag other than 1 leaves no picture.
    Forget();
    if (has == 1 && !Create(v[0], v[1], v[2], v[3], v[4])) {
        return false;
    }
    m_dirty = true;
    return true;
}

}  // namespace partsengine
