#pragma once

namespace partsengine {

class CFlatKeyDataGraphic;

// A graphic layer and its parents as seen from below (by particle emitters):
// the key of a frame, the parent of the last draw and the layer's span.
class IFlatGraphicLayer {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual CFlatKeyDataGraphic* GetKey(int frame) = 0;
    virtual IFlatGraphicLayer* GetParent() = 0;
    virtual int GetFrame() = 0;
    virtual int GetStartFrame() = 0;
    virtual int GetFrameCount() = 0;

protected:
    virtual ~IFlatGraphicLayer() = default;
};

}  // namespace partsengine
