/*
 * Checks how CFlatKeyDataGraphicMatrix::Combine folds one layer key into the drawing state handed
 * down from the parent. Combine changes the state in place, so a test prepares the state first,
 * then the key, then combines and looks at the result. Colours, alpha, filter, flips and clip go
 * through a table of cases with no projection. The transform has its own test, which uses the
 * order of a matrix product to tell which side the key is applied on.
 */
#include <climits>
#include <functional>

#include <gtest/gtest.h>

#include "parts/flat/flat_key_data_graphic.h"
#include "parts/flat/flat_key_data_graphic_matrix.h"

namespace partsengine {
namespace {

// Keys are given up through Release, so a unique_ptr holding one needs this deleter.
struct KeyDeleter {
    void operator()(CFlatKeyDataGraphic* key) const { key->Release(); }
};

TEST(FlatRenderState, FoldsColoursAlphaFilterFlipsAndClip) {
    // A case is three steps run in order: fill the parent's state, fill the key, check the state
    // after the fold. Fields that a step leaves alone keep their constructed defaults, and several
    // checks rely on those.
    struct Case {
        const char* what;
        std::function<void(CFlatKeyDataGraphicMatrix&)> state;
        std::function<void(CFlatKeyDataGraphic&)> key;
        std::function<void(const CFlatKeyDataGraphicMatrix&)> check;
    };
    const std::vector<Case> cases = {
        {"alpha 128 into 128 gives 64; 255 into 255 stays 255",
         [](CFlatKeyDataGraphicMatrix& s) { s.m_alpha = 128; },
         [](CFlatKeyDataGraphic& k) {
             // Alpha and multiply colours are scaled with 255 as one: 128 x 128 / 255 is 64.25 and
             // becomes 64, while green's 128 against the default 255 stays 128.
             k.m_alpha = 128;
             k.m_multiplyGreen = 128;
         },
         [](const CFlatKeyDataGraphicMatrix& s) {
             EXPECT_EQ(s.m_alpha, 64);
             EXPECT_EQ(s.m_multiplyRed, 255);
             EXPECT_EQ(s.m_multiplyGreen, 128);
         }},
        {"add colours add; a filter of 0 keeps the parent's; the clip is replaced",
         [](CFlatKeyDataGraphicMatrix& s) {
             s.m_addRed = 10;
             s.m_drawFilter = 2;
             s.m_clipX = 9;
             s.m_clipWidth = 9;
         },
         [](CFlatKeyDataGraphic& k) {
             k.m_addRed = -30;
             k.m_addBlue = 5;
             k.m_clipY = 3;
             k.m_clipHeight = 4;
         },
         [](const CFlatKeyDataGraphicMatrix& s) {
             // 10 + (-30) stays at -20. The fold keeps values outside 0..255, so a later key can
             // still bring them back into range.
             EXPECT_EQ(s.m_addRed, -20);
             EXPECT_EQ(s.m_addBlue, 5);
             EXPECT_EQ(s.m_drawFilter, 2);
             // The parent's clip x and width of 9 give way to the key's zeros; the two clips are
             // neither intersected nor added.
             EXPECT_EQ(s.m_clipX, 0);
             EXPECT_EQ(s.m_clipY, 3);
             EXPECT_EQ(s.m_clipWidth, 0);
             EXPECT_EQ(s.m_clipHeight, 4);
         }},
        {"a non-zero filter replaces; flips invert the parity",
         [](CFlatKeyDataGraphicMatrix& s) {
             s.m_drawFilter = 2;
             s.m_flipHorizontal = 1;
         },
         [](CFlatKeyDataGraphic& k) {
             k.m_drawFilter = 5;
             k.m_flipHorizontal = 1;
             k.m_flipVertical = 1;
         },
         [](const CFlatKeyDataGraphicMatrix& s) {
             EXPECT_EQ(s.m_drawFilter, 5);
             // Two flips cancel (1 and 1 give 0), while a flip on one side alone stays (0 and 1
             // give 1).
             EXPECT_EQ(s.m_flipHorizontal, 0);
             EXPECT_EQ(s.m_flipVertical, 1);
         }},
        {"folds past int32 saturate",
         [](CFlatKeyDataGraphicMatrix& s) {
             // INT_MAX x INT_MAX / 255 is about 1.8 x 10^16, far beyond 32 bits, so the result has
             // to be held at the limit instead of wrapping to some other value. The sign decides
             // which limit: INT_MAX x INT_MIN ends at INT_MIN.
             s.m_alpha = INT_MAX;
             s.m_multiplyRed = INT_MAX;
             s.m_addRed = INT_MAX;
             s.m_addGreen = INT_MIN;
         },
         [](CFlatKeyDataGraphic& k) {
             k.m_alpha = INT_MAX;
             k.m_multiplyRed = INT_MIN;
             k.m_addRed = 1;
             k.m_addGreen = -1;
         },
         [](const CFlatKeyDataGraphicMatrix& s) {
             EXPECT_EQ(s.m_alpha, INT_MAX);
             EXPECT_EQ(s.m_multiplyRed, INT_MIN);
             EXPECT_EQ(s.m_addRed, INT_MAX);
             EXPECT_EQ(s.m_addGreen, INT_MIN);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new state for each case, because Combine leaves its result in it.
        CFlatKeyDataGraphicMatrix state(nullptr);
        c.state(state);
        std::unique_ptr<CFlatKeyDataGraphic, KeyDeleter> key(new CFlatKeyDataGraphic());
        c.key(*key);
        CFlatKeyDataGraphicMatrix::Combine(state, *key);
        c.check(state);
    }
}

TEST(FlatRenderState, TheKeysLocalTransformAppliesInsideTheState) {
    // Without a projection every placement is the identity, so only the
    // mirror remains: mirror x state negates the state's first row.
    CFlatKeyDataGraphicMatrix state(nullptr);
    EXPECT_EQ(state.m_transform.m[0][0], 1.0f);
    EXPECT_EQ(state.m_transform.m[3][3], 1.0f);
    // Fills the matrix with 1 to 16, so that no two cells are alike and a swapped row or column
    // would show.
    float value = 1.0f;
    for (auto& row : state.m_transform.m) {
        for (float& cell : row)
            cell = value++;
    }
    const math::Matrix before = state.m_transform;
    std::unique_ptr<CFlatKeyDataGraphic, KeyDeleter> key(new CFlatKeyDataGraphic());
    key->m_flipHorizontal = 1;
    // An origin has no effect without a projection; it is set to show that it leaves the matrix
    // alone.
    key->m_originX = 7;
    CFlatKeyDataGraphicMatrix::Combine(state, *key);
    for (int row = 0; row < 4; ++row) {
        // The first row 1, 2, 3, 4 becomes -1, -2, -3, -4. With the factors the other way round
        // the first column 1, 5, 9, 13 would change sign instead. Exact comparison works because a
        // change of sign loses nothing in a float.
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(state.m_transform.m[row][column], (row == 0 ? -1.0f : 1.0f) * before.m[row][column]);
    }
}

}  // namespace
}  // namespace partsengine
