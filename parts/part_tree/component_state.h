#pragma once

namespace partsengine {

class CPartCamera;

// What the state slots of a parts view read of their owning part each frame:
// its totals through the part tree and its own settings. The part record
// answers it; CComponentStateValues answers it from plain values.
class IComponentState {
public:
    virtual ~IComponentState() = default;

    // Placement: total position, own origin position mode (1..9), total
    // scales (own times the parent's, 1 at the root), total rotations (own
    // plus the parent's, degrees) and the part's projection.
    virtual float GetTotalX() const = 0;
    virtual float GetTotalY() const = 0;
    virtual int GetOriginPosMode() const = 0;
    virtual float GetTotalScaleX() const = 0;
    virtual float GetTotalScaleY() const = 0;
    virtual float GetTotalRotationX() const = 0;
    virtual float GetTotalRotationY() const = 0;
    virtual float GetTotalRotationZ() const = 0;
    virtual const CPartCamera& GetProjection() const = 0;

    virtual int GetTotalAlpha() const = 0;
    virtual int GetDrawFilter() const = 0;
    // Own colours and the parent's totals (add 0 and multiply 255 at the root),
    // r, g, b each.
    virtual void GetAddColor(int rgb[3]) const = 0;
    virtual void GetParentTotalAddColor(int rgb[3]) const = 0;
    virtual void GetMultiplyColor(int rgb[3]) const = 0;
    virtual void GetParentTotalMultiplyColor(int rgb[3]) const = 0;
    // Render settings: linear-filter flag (default 1) and mipmap flag.
    virtual int GetLinearFilter() const = 0;
    virtual bool GetMipmap() const = 0;

    // Shown through the whole tree for the condition switch.
    virtual bool IsTotalShown(bool showFlag) const = 0;
    // The part's own changed flag or an ancestor's.
    virtual bool IsChangedInTree() const = 0;

    // Every total a slot's sprite is given, as the getters above answer them.
    struct CTotals {
        float m_x, m_y, m_scaleX, m_scaleY, m_rotationX, m_rotationY, m_rotationZ;
        int m_alpha;
        int m_parentAdd[3];
        int m_parentMultiply[3];
    };
    // The part record answers in one walk up its tree instead of one a total.
    virtual void GetTotals(CTotals& totals) const {
        totals.m_x = GetTotalX();
        totals.m_y = GetTotalY();
        totals.m_scaleX = GetTotalScaleX();
        totals.m_scaleY = GetTotalScaleY();
        totals.m_rotationX = GetTotalRotationX();
        totals.m_rotationY = GetTotalRotationY();
        totals.m_rotationZ = GetTotalRotationZ();
        totals.m_alpha = GetTotalAlpha();
        GetParentTotalAddColor(totals.m_parentAdd);
        GetParentTotalMultiplyColor(totals.m_parentMultiply);
    }

    // Everything a push reads of the part: the totals, the projection and
    // the own settings, as the getters above answer them (mipmap 0 or 1).
    // Every field is set. Without padding, so that two compare whole.
    struct CSpriteValues {
        CTotals m_totals;
        const CPartCamera* m_projection;
        int m_originMode;
        int m_drawFilter;
        int m_linearFilter;
        int m_mipmap;
        int m_add[3];
        int m_multiply[3];
    };
    // A push asks once; the part record may answer without a call a value.
    virtual void GetSpriteValues(CSpriteValues& values) const {
        GetTotals(values.m_totals);
        values.m_projection = &GetProjection();
        values.m_originMode = GetOriginPosMode();
        values.m_drawFilter = GetDrawFilter();
        values.m_linearFilter = GetLinearFilter();
        values.m_mipmap = GetMipmap() ? 1 : 0;
        GetAddColor(values.m_add);
        GetMultiplyColor(values.m_multiply);
    }
};

// The same questions answered from fields, for callers that compute the
// totals themselves (and for tests).
class CComponentStateValues : public IComponentState {
public:
    explicit CComponentStateValues(const CPartCamera& projection) : m_projection(&projection) {}

    float GetTotalX() const override { return m_x; }
    float GetTotalY() const override { return m_y; }
    int GetOriginPosMode() const override { return m_originMode; }
    float GetTotalScaleX() const override { return m_scaleX; }
    float GetTotalScaleY() const override { return m_scaleY; }
    float GetTotalRotationX() const override { return m_rotationX; }
    float GetTotalRotationY() const override { return m_rotationY; }
    float GetTotalRotationZ() const override { return m_rotationZ; }
    const CPartCamera& GetProjection() const override { return *m_projection; }
    int GetTotalAlpha() const override { return m_alpha; }
    int GetDrawFilter() const override { return m_drawFilter; }
    void GetAddColor(int rgb[3]) const override { Copy(m_addColor, rgb); }
    void GetParentTotalAddColor(int rgb[3]) const override { Copy(m_parentAddColor, rgb); }
    void GetMultiplyColor(int rgb[3]) const override { Copy(m_multiplyColor, rgb); }
    void GetParentTotalMultiplyColor(int rgb[3]) const override { Copy(m_parentMultiplyColor, rgb); }
    int GetLinearFilter() const override { return m_linearFilter; }
    bool GetMipmap() const override { return m_mipmap; }
    bool IsTotalShown(bool showFlag) const override { return m_shown && (!m_conditional || showFlag); }
    bool IsChangedInTree() const override { return m_changedInTree; }

    const CPartCamera* m_projection;
    float m_x = 0;
    float m_y = 0;
    int m_originMode = 1;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotationX = 0;
    float m_rotationY = 0;
    float m_rotationZ = 0;
    int m_alpha = 255;
    int m_drawFilter = 0;
    int m_addColor[3] = {0, 0, 0};
    int m_parentAddColor[3] = {0, 0, 0};
    int m_multiplyColor[3] = {255, 255, 255};
    int m_parentMultiplyColor[3] = {255, 255, 255};
    int m_linearFilter = 1;
    bool m_mipmap = false;
    bool m_shown = true;
    // Shown only while the condition switch is on.
    bool m_conditional = false;
    bool m_changedInTree = false;

private:
    static void Copy(const int from[3], int to[3]) {
        for (int i = 0; i < 3; ++i)
            to[i] = from[i];
    }
};

}  // namespace partsengine
