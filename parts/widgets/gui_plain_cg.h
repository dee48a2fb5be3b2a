#pragma once

namespace partsengine {

class CLLParts;

// Something that appends drawing steps to the construction sprite in one
// state slot of a sprite set, after the step that made a w x h surface.
class IAddConstructionPartsProcess {
public:
    virtual ~IAddConstructionPartsProcess() = default;
    virtual void AddProcess(CLLParts* sprites, int width, int height, int state) = 0;
    virtual bool NeedsRebuild() = 0;
};

// The default look of a widget picture: a bevelled face in the widget
// colour with an optional mark (arrow or check mark), made only of
// gradient, rectangle-outline and line steps. Colours are passed on as
// computed from the face colour, without clamping.
class CGUIPlainCG : public IAddConstructionPartsProcess {
public:
    enum Builder {
        BuildPlainNormal,
        BuildPlainHover,
        BuildPlainPressed,
        BuildPlainDisabled,
        BuildCheckNormal,
        BuildCheckHover,
        BuildCheckPressed,
        BuildUpArrowNormal,
        BuildUpArrowHover,
        BuildUpArrowPressed,
        BuildUpArrowDisabled,
        BuildDownArrowNormal,
        BuildDownArrowHover,
        BuildDownArrowPressed,
        BuildDownArrowDisabled,
        BuildLeftArrowNormal,
        BuildLeftArrowHover,
        BuildLeftArrowPressed,
        BuildLeftArrowDisabled,
        BuildRightArrowNormal,
        BuildRightArrowHover,
        BuildRightArrowPressed,
        BuildRightArrowDisabled,
    };
    static constexpr int kBuilderCount = 23;
    // The largest side of a picture the look draws.
    static constexpr int kMaxSide = 16384;

    // Made needing a rebuild.
    CGUIPlainCG(Builder builder, int r, int g, int b) : m_builder(builder), m_r(r), m_g(g), m_b(b) {}

    // Clears the rebuild flag and appends the builder's steps to the
    // construction sprite of `state`. A size that no surface can have (0 or
    // below, or too large) or a side above kMaxSide gets no steps.
    void AddProcess(CLLParts* sprites, int width, int height, int state) override;
    bool NeedsRebuild() override { return m_needsRebuild; }

private:
    bool m_needsRebuild = true;
    Builder m_builder;
    int m_r;
    int m_g;
    int m_b;
};

}  // namespace partsengine
