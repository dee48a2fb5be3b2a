#pragma once

#include "foundation/contracts/surface_interface.h"
#include "graphics/graph_interface.h"
#include "graphics/text_bold_buf.h"
#include "graphics/text_sprite_compose.h"
#include "graphics/text_sprite_property.h"

namespace chipmunk {

// Draws a "dash", a horizontal bar, in a text style at a given size.
class CDashTextSpriteCreater {
public:
    CDashTextSpriteCreater() = default;
    virtual ~CDashTextSpriteCreater();
    CDashTextSpriteCreater(const CDashTextSpriteCreater&) = delete;
    CDashTextSpriteCreater& operator=(const CDashTextSpriteCreater&) = delete;

    void Init(ISurfaceFactory* factory, IGraph* graph);
    void Reset();

    // A new width x height surface or null; null too when the bold or edge
    // width leaves less than one pixel inside.
    ISurface* Create(const CTextSpriteProperty& property, int width, int height);

private:
    ISurfaceFactory* m_factory = nullptr;
    IGraph* m_graph = nullptr;
    textsprite::CCoverageBitmap m_coverage;
    CTextBoldBuf m_boldBuffer;
    CTextBoldBuf m_edgeBuffer;
};

}  // namespace chipmunk
