#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/chipmunk/sprite.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/chipmunk/sprite_list.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_emitter_view.h"
#include "parts/flat/flat_key_data_graphic_matrix.h"
#include "parts/flat/flat_layer_data.h"
#include "parts/flat/flat_layer_graphic_view.h"
#include "parts/flat/flat_proxy_data.h"
#include "parts/flat/flat_time_line_data.h"
#include "parts/flat/tests/flat_fixture.h"
#include "parts/drawing/part_camera.h"
#include "parts/tests/sprite_fixture.h"
#include "testing/flat_writer.h"
#include "testing/image_writers.h"

namespace partsengine {
namespace {

using namespace testsupport;
using testsupport_parts::SpriteFixture;

using flattest::Releaser;
using DataPtr = std::unique_ptr<CFlatData, Releaser<CFlatData>>;
using LayerViewPtr = std::unique_ptr<CFlatLayerGraphicView, Releaser<CFlatLayerGraphicView>>;

// What the sprite engine holds for one shown particle.
struct Record {
    float corners[4][2];
    int alpha;
    bool operator==(const Record& other) const {
        for (int i = 0; i < 4; ++i)
            if (corners[i][0] != other.corners[i][0] || corners[i][1] != other.corners[i][1])
                return false;
        return alpha == other.alpha;
    }
};

// A still emitter: no speed, a point, one particle a frame, no fades.
FlatEmitter StillEmitter(int life, int count) {
    FlatEmitter e;
    e.resource = "p.png";
    e.originPosition = 1;
    e.particleCount = count;
    e.life = life;
    e.scale = {1, 1, 1, 1, 1, 1};
    e.fadeInFrames = 0;
    e.fadeOutFrames = 0;
    e.directionMode = 1;
    e.direction = {1, 0, 0};
    e.randomSeed = 7;
    return e;
}

class FlatEmitterViewTest : public SpriteFixture {
protected:
    // A 4 x 4 image "p.png", the emitter "em" and one emitter layer of `count`
    // frames, each key made by `key` from its frame.
    // A 1 x 1 opaque "path.png" too.
    // `extra` entries join the library.
    void Load(const FlatEmitter& emitter, int count, FlatGraphicKey (*key)(int) = nullptr,
              int frameRate = 30, const std::vector<FlatEntry>& extra = {}) {
        CFlatWriter w(6);
        FlatHeader header;
        header.version = 6;
        header.frameRate = frameRate;
        w.AddHeader(header);
        std::vector<FlatEntry> entries = {w.Image("p.png", WritePNG(4, 4, 6, 8, FlatBytes(64, 200))),
                                          w.Image("path.png", WritePNG(1, 1, 6, 8, FlatBytes(4, 255))),
                                          w.Emitter("em", emitter)};
        entries.insert(entries.end(), extra.begin(), extra.end());
        w.AddLibrary(entries);
        FlatLayer layer;
        layer.name = "emitter";
        layer.resource = "em";
        layer.start = 0;
        layer.count = count;
        for (int f = 0; f < count; ++f)
            layer.keys.push_back(key ? key(f) : FlatGraphicKey{});
        w.AddTimeLine(FlatTimeLine({layer}));
        const FlatBytes file = w.Build();
        m_data.reset(new CFlatData());
        ASSERT_TRUE(m_data->Parse(file.data(), static_cast<std::int64_t>(file.size()))) << m_data->GetError();
    }

    LayerViewPtr View() {
        CFlatViewServices services;
        services.m_engine = &m_engine;
        services.m_factory = &m_factory;
        services.m_graph = &m_graph;
        services.m_projection = &m_projection;
        services.m_proxy = &m_proxy;
        LayerViewPtr view(new CFlatLayerGraphicView(services, 0));
        view->Bind(m_data.get(), m_data->GetMainTimeLine()->GetLayers()[0]);
        return view;
    }

    void Draw(CFlatLayerGraphicView& view, int frame) {
        CFlatKeyDataGraphicMatrix state(&m_projection);
        view.Draw(frame, true, -1, false, true, nullptr, &state);
    }

    // The shown particles in sprite order.
    std::vector<Record> Shown(const CFlatLayerGraphicView& view) {
        std::vector<int> numbers;
        view.CollectSpriteNumbers(numbers);
        std::vector<Record> out;
        for (int number : numbers) {
            const chipmunk::CSprite* sprite = Sprites().Find(number);
            if (!sprite || !sprite->m_shown)
                continue;
            Record r{};
            for (int i = 0; i < 4; ++i) {
                r.corners[i][0] = sprite->m_corners[i].x;
                r.corners[i][1] = sprite->m_corners[i].y;
            }
            r.alpha = sprite->m_alpha;
            out.push_back(r);
        }
        return out;
    }

    // The shown particles' corners in screen pixels, in sprite order.
    using Quad = std::array<std::array<float, 2>, 4>;
    std::vector<Quad> ShownQuads(const CFlatLayerGraphicView& view) {
        std::vector<int> numbers;
        view.CollectSpriteNumbers(numbers);
        std::vector<Quad> out;
        for (int number : numbers) {
            const chipmunk::CSprite* sprite = Sprites().Find(number);
            if (!sprite || !sprite->m_shown)
                continue;
            Quad quad{};
            for (int i = 0; i < 4; ++i) {
                float x = 0, y = 0, z = 0, w = 0;
                chipmunk::ProjectPoint(*sprite, i, x, y, z, w);
                quad[static_cast<std::size_t>(i)] = {x, y};
            }
            out.push_back(quad);
        }
        return out;
    }

    CPartCamera m_projection{640, 480};
    CFlatProxyData m_proxy;
    DataPtr m_data;
};

TEST_F(FlatEmitterViewTest, StraightParticlesStandWhereTheirSpeedTakesThem) {
    // A point at (100, 50), direction (0.6, 0.8), no spread, 2 m/s, no
    // gravity: at 30 frames a second and 64 pixels a metre (640 pixels over
    // 10 m), a particle of age a is 2 * a / 30 * 64 pixels along the
    // direction; origin 1 puts its 4 x 4 box's top left there.
    FlatEmitter e = StillEmitter(10, 21);
    e.direction = {0.6f, 0.8f, 0.0f};
    e.initialSpeed = 2.0f;
    e.followMode = 2;
    Load(e, 30, [](int) {
        FlatGraphicKey key;
        key.x = 100.0f;
        key.y = 50.0f;
        return key;
    });
    auto view = View();
    for (int shownFrame : {0, 4, 9, 17}) {
        Draw(*view, shownFrame);
        const std::vector<Quad> quads = ShownQuads(*view);
        const int oldest = std::max(0, shownFrame - 9);
        ASSERT_EQ(quads.size(), static_cast<std::size_t>(shownFrame - oldest + 1)) << "frame " << shownFrame;
        for (std::size_t i = 0; i < quads.size(); ++i) {
            const int age = shownFrame - (oldest + static_cast<int>(i));
            const double along = 2.0 * age / 30.0 * 64.0;
            const double left = 100.0 + 0.6 * along;
            const double top = 50.0 + 0.8 * along;
            const double want[4][2] = {{left, top}, {left + 4, top}, {left, top + 4}, {left + 4, top + 4}};
            for (int c = 0; c < 4; ++c)
                for (int axis = 0; axis < 2; ++axis)
                    EXPECT_NEAR(quads[i][static_cast<std::size_t>(c)][static_cast<std::size_t>(axis)],
                                want[c][axis], 1e-3)
                        << "frame " << shownFrame << " age " << age << " corner " << c << " axis " << axis;
        }
    }
}

TEST_F(FlatEmitterViewTest, StopMotionParticlesShowTheImageOfTheirAge) {
    // "s.png", "s_01.png", "s_02.png" of widths 4, 6 and 8: a particle's
    // quad says which one it shows.
    struct Case {
        int playMode;
        int widths[6];  // by age 0 .. 5
    };
    const Case cases[] = {
        {0, {4, 6, 8, 8, 8, 8}},  // once: the last image stays
        {1, {4, 6, 8, 4, 6, 8}},  // loop
        {2, {4, 6, 8, 6, 4, 6}},  // there and back
    };
    for (const Case& c : cases) {
        FlatEmitter e = StillEmitter(6, 25);
        e.resource = "spark";
        std::vector<FlatEntry> extra;
        CFlatWriter w(6);
        for (int i = 0; i < 3; ++i) {
            const int size = 4 + 2 * i;
            extra.push_back(w.Image(i == 0 ? "s.png" : "s_0" + std::to_string(i) + ".png",
                                    WritePNG(size, size, 6, 8, FlatBytes(static_cast<std::size_t>(size * size * 4), 90))));
        }
        extra.push_back(CFlatWriter::StopMotion("spark", {"s.png", 1, c.playMode}));
        Load(e, 30, nullptr, 30, extra);
        auto view = View();
        for (int f = 0; f <= 5; ++f)
            Draw(*view, f);
        const std::vector<Quad> quads = ShownQuads(*view);
        ASSERT_EQ(quads.size(), 6u) << "mode " << c.playMode;
        for (std::size_t i = 0; i < quads.size(); ++i) {
            const int age = 5 - static_cast<int>(i);
            EXPECT_NEAR(quads[i][1][0] - quads[i][0][0], c.widths[age], 1e-3)
                << "mode " << c.playMode << " age " << age;
        }
    }
}

TEST_F(FlatEmitterViewTest, EmitsWithinTheSpanAndLivesItsLife) {
    // 30 frames, a life of 10: emission frames 0 .. 20, one particle each.
    Load(StillEmitter(10, 21), 30);
    auto view = View();
    struct Case {
        int frame, shown;
    };
    for (const Case& c :
         {Case{0, 1}, Case{5, 6}, Case{9, 10}, Case{15, 10}, Case{20, 10}, Case{25, 5}, Case{29, 1}}) {
        Draw(*view, c.frame);
        EXPECT_EQ(Shown(*view).size(), static_cast<std::size_t>(c.shown)) << "frame " << c.frame;
    }
}

FlatGraphicKey MovingRight(int frame) {
    FlatGraphicKey key;
    key.x = 100.0f + 10.0f * frame;
    key.y = 50.0f;
    key.alpha = 250 - 5 * frame;
    return key;
}

TEST_F(FlatEmitterViewTest, FollowModes) {
    struct Case {
        const char* what;
        int followMode, positionMode, alphaInherit;
        bool ride;       // every particle at the source's current position
        bool alphaThen;  // each particle with the alpha of its emission frame
    };
    const Case cases[] = {
        {"mode 1 rides with the source", 1, 2, 0, true, false},
        {"mode 2 keeps the emission point", 2, 2, 0, false, true},
        {"inherit position 1, alpha 2", 0, 1, 2, true, true},
    };
    for (const Case& c : cases) {
        FlatEmitter e = StillEmitter(10, 21);
        e.followMode = c.followMode;
        e.positionMode = c.positionMode;
        e.inherit[0] = c.alphaInherit;
        Load(e, 30, MovingRight);
        auto view = View();
        for (int f = 0; f <= 12; ++f)
            Draw(*view, f);
        // Emission frames 3 .. 12, oldest first.
        const std::vector<Record> shown = Shown(*view);
        ASSERT_EQ(shown.size(), 10u) << c.what;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const int emitted = 3 + static_cast<int>(i);
            const float expectedX = c.ride ? 220.0f : 100.0f + 10.0f * emitted;
            // Origin top left: corner 0 is the particle's position, in the
            // engine's units; the 4-pixel-wide quad gives the scale.
            float minX = shown[i].corners[0][0], maxX = minX;
            for (const auto& corner : shown[i].corners) {
                minX = std::min(minX, corner[0]);
                maxX = std::max(maxX, corner[0]);
            }
            const float pixels = (shown[i].corners[0][0] - shown.back().corners[0][0]) * 4.0f / (maxX - minX);
            EXPECT_NEAR(pixels, expectedX - 220.0f, 1e-3f) << c.what << " particle " << i;
            const int expectedAlpha = c.alphaThen ? 250 - 5 * emitted : 250 - 5 * 12;
            EXPECT_NEAR(shown[i].alpha, expectedAlpha, 1) << c.what << " particle " << i;
        }
    }
}

TEST_F(FlatEmitterViewTest, SeekingPlayingAndReplayingGiveTheSameRecords) {
    for (int follow : {1, 2}) {
        FlatEmitter e = StillEmitter(20, 50);
        e.followMode = follow;
        e.spreadAngle = 40.0f;
        e.initialSpeed = 2.0f;
        e.shape = 2;
        e.shapeSizeA = 1.0f;
        e.speedRandom = 30.0f;
        e.fadeInFrames = 4;
        e.fadeOutFrames = 6;
        Load(e, 60, [](int) {
            FlatGraphicKey key;
            key.x = 300.0f;
            key.y = 200.0f;
            return key;
        });
        auto played = View();
        for (int f = 0; f <= 40; ++f)
            Draw(*played, f);
        const std::vector<Record> atForty = Shown(*played);
        ASSERT_FALSE(atForty.empty());
        Draw(*played, 40);  // a redraw of the frame
        EXPECT_EQ(Shown(*played), atForty) << "follow " << follow;
        auto seeked = View();
        Draw(*seeked, 40);
        EXPECT_EQ(Shown(*seeked), atForty) << "follow " << follow;
        // The particles do spread: not all in one place.
        EXPECT_NE(atForty.front().corners[0][0], atForty.back().corners[0][0]);
    }
}

TEST_F(FlatEmitterViewTest, OriginOffsetsTakeTheSubstitutedImageSize) {
    // The box of a particle against the same particle drawn with origin 1 (top
    // left): it moves back by the share of its own size the origin names.
    struct Case {
        int origin;
        bool substitute;  // 4 x 2 in place of the 4 x 4 image
        float shareX, shareY;
    };
    const Case cases[] = {{5, false, 0.5f, 0.5f},
                          {9, false, 1.0f, 1.0f},
                          {3, true, 1.0f, 0.0f},
                          {9, true, 1.0f, 1.0f},
                          {8, true, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        if (c.substitute)
            m_proxy.SetImageCG("cg42", "p.png");
        else
            m_proxy.RemoveImage("p.png");
        Record placed[2];
        for (int i = 0; i < 2; ++i) {
            FlatEmitter e = StillEmitter(10, 21);
            e.originPosition = i == 0 ? 1 : c.origin;
            Load(e, 30);
            auto view = View();
            Draw(*view, 0);
            const std::vector<Record> shown = Shown(*view);
            ASSERT_EQ(shown.size(), 1u);
            placed[i] = shown[0];
        }
        auto box = [](const Record& r, int axis, bool high) {
            float v = r.corners[0][axis];
            for (const auto& corner : r.corners)
                v = high ? std::max(v, corner[axis]) : std::min(v, corner[axis]);
            return v;
        };
        // The substitute is drawn: half as high as wide (the engine's units
        // stretch y by 640 / 480).
        const float aspect = (box(placed[0], 1, true) - box(placed[0], 1, false)) /
                             (box(placed[0], 0, true) - box(placed[0], 0, false));
        EXPECT_NEAR(std::fabs(aspect) * 0.75f, c.substitute ? 0.5f : 1.0f, 1e-4f) << "origin " << c.origin;
        for (int axis = 0; axis < 2; ++axis) {
            const float extent = box(placed[0], axis, true) - box(placed[0], axis, false);
            const float shift = std::fabs(box(placed[1], axis, false) - box(placed[0], axis, false));
            EXPECT_NEAR(shift / extent, axis == 0 ? c.shareX : c.shareY, 1e-4f)
                << "origin " << c.origin << (c.substitute ? " substituted" : "") << " axis " << axis;
        }
    }
}

TEST_F(FlatEmitterViewTest, OutOfRangeValuesRunClean) {
    // The largest seed: the seed product wraps as unsigned.
    FlatEmitter seed = StillEmitter(10, 21);
    seed.randomSeed = INT_MAX;
    seed.spreadAngle = 90.0f;
    Load(seed, 30);
    auto seeded = View();
    for (int f = 0; f < 30; ++f)
        Draw(*seeded, f);
    EXPECT_EQ(Shown(*seeded).size(), 1u);

    // A life longer than the span draws nothing and keeps at most a span of history.
    FlatEmitter longLife = StillEmitter(1000, 5);
    longLife.followMode = 2;
    Load(longLife, 30);
    auto looping = View();
    for (int f = 0; f < 10000; ++f)
        Draw(*looping, f % 30);
    ASSERT_NE(looping->GetEmitterView(), nullptr);
    EXPECT_EQ(looping->GetEmitterView()->GetHistorySize(), 30u);
    EXPECT_TRUE(Shown(*looping).empty());

    // Curved paths towards a 1 x 1 path image, and a frame rate of 0.
    for (int frameRate : {30, 0}) {
        FlatEmitter curved = StillEmitter(10, 21);
        curved.pathMode = 2;
        curved.pathImage = "path.png";
        curved.pathTarget = {3, 2, 0};
        curved.initialSpeed = 4.0f;
        curved.acceleration = 2.0f;
        curved.spreadAngle = 30.0f;
        Load(curved, 30, nullptr, frameRate);
        auto view = View();
        for (int f = 0; f < 30; ++f)
            Draw(*view, f);
        Draw(*view, 15);
        const std::vector<Record> shown = Shown(*view);
        EXPECT_EQ(shown.size(), 10u) << frameRate;
        for (const Record& r : shown)
            EXPECT_TRUE(std::isfinite(r.corners[0][0]) && std::isfinite(r.corners[0][1])) << frameRate;
    }

    // The largest count over one frame: one draw places 65,536 and stops.
    FlatEmitter many = StillEmitter(1, INT_MAX);
    Load(many, 1);
    auto crowd = View();
    Draw(*crowd, 0);
    EXPECT_EQ(crowd->GetEmitterView()->GetParticleViewCount(), CFlatEmitterView::kMaxParticles);
}

}  // namespace
}  // namespace partsengine
