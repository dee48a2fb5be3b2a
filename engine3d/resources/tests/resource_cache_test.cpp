/*
 * Tests the life of surfaces that callers and a CResourceSurfaceCache hold together. Make wraps a
 * CountedSurface, whose constructor and destructor bump two global counters, so the tests can tell
 * from outside whether a wrapper's surface has really gone. Two tests follow reference counts step
 * by step on one thread, through Add, Find, Prune and Clear. The last one finds, adds, releases
 * and prunes from three threads and compares the counters only after the threads are joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine3d/resources/resource_surface.h"

namespace {

using sealengine::CResourceSurface;
using sealengine::CResourceSurfaceCache;

// Atomic because the three-thread test makes and deletes surfaces on several threads at once.
std::atomic<int> g_made{0};
std::atomic<int> g_deleted{0};

// A decoded surface that counts its deletions.
class CountedSurface : public ISurface {
public:
    CountedSurface() { ++g_made; }
    int AddRef() override { return ++m_refs; }
    int Release() override {
        // The result of the one atomic decrement is kept and tested; reading m_refs again could
        // show another thread's change, and two threads might both see 0.
        const int count = --m_refs;
        if (count == 0)
            delete this;
        return count;
    }
    // Rows are two pixels of four bytes, so (1, 0) gives offset 4, the byte with value 5.
    std::uint8_t* GetPixelAddress(int x, int y) override { return m_pixels + 4 * (y * 2 + x); }
    std::uint8_t* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return 2; }
    int GetHeight() override { return 1; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return 8; }
    int GetAlphaPitch() override { return 0; }
    bool HasColour() override { return true; }
    bool HasAlpha() override { return false; }

private:
    ~CountedSurface() override { ++g_deleted; }
    std::atomic<int> m_refs{1};
    std::uint8_t m_pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

// A wrapper over a new counted surface, as the resource manager builds one:
// the caller's reference only.
CResourceSurface* Make(const std::string& name, CResourceSurfaceCache* cache) {
    auto* surface = new CountedSurface;
    auto* wrapper = new CResourceSurface(surface, name, cache);
    // The surface starts with one reference and the wrapper takes its own; dropping the first
    // leaves the wrapper as sole owner, so the surface goes with it.
    surface->Release();
    return wrapper;
}

class ResourceCacheTest : public ::testing::Test {
protected:
    void SetUp() override { g_made = g_deleted = 0; }
};

TEST_F(ResourceCacheTest, AnObjectLivesWhileHeldAndThePruneDropsWhatOnlyTheCacheHolds) {
    CResourceSurfaceCache cache;
    CResourceSurface* a = Make("a.png", &cache);
    ASSERT_TRUE(cache.Add("a.png", a));
    CResourceSurface* other = Make("a.png", &cache);
    EXPECT_FALSE(cache.Add("a.png", other));  // the first stays
    other->Release();
    EXPECT_EQ(g_deleted, 1);

    CResourceSurface* found = cache.Find("a.png");
    EXPECT_EQ(found, a);
    EXPECT_EQ(found->GetPixelAddress(1, 0)[0], 5);  // forwarded
    EXPECT_EQ(found->GetWidth(), 2);
    EXPECT_EQ(cache.Find("A.png"), nullptr);  // keys keep their case
    // Three references stood here: from Make, from Add and from Find.
    EXPECT_EQ(found->Release(), 2);
    cache.Prune();  // nothing marked: nothing changes
    EXPECT_EQ(cache.GetCount(), 1u);

    EXPECT_EQ(a->Release(), 1);  // marks it unused
    // Found again before the prune: it survives.
    CResourceSurface* again = cache.Find("a.png");
    cache.Prune();
    EXPECT_EQ(cache.GetCount(), 1u);
    EXPECT_EQ(g_deleted, 1);
    again->Release();
    cache.Prune();
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(g_deleted, 2);
}

TEST_F(ResourceCacheTest, AfterClearAHeldSurfaceNoLongerTouchesTheCache) {
    auto* cache = new CResourceSurfaceCache;
    CResourceSurface* a = Make("a.png", cache);
    CResourceSurface* b = Make("b.png", cache);
    ASSERT_TRUE(cache->Add("a.png", a));
    ASSERT_TRUE(cache->Add("b.png", b));
    b->Release();  // only the cache holds b
    cache->Clear();
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(cache->GetCount(), 0u);
    delete cache;  // a must not report to it any more
    // The count goes 1, 2, 1, 0. Coming down to 1 is the point where a cached surface is marked
    // unused, so this would reach the deleted cache if Clear had left the link.
    a->AddRef();
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(g_deleted, 2);
}

// Two threads find and release (building what is missing) while a third
// prunes: no deadlock, and every surface made is deleted exactly once.
TEST_F(ResourceCacheTest, FindingReleasingAndPruningOnThreeThreads) {
    constexpr int kRounds = 100000;
    const std::vector<std::string> keys = {"a", "b", "c", "d", "e", "f", "g", "h"};
    {
        CResourceSurfaceCache cache;
        std::atomic<bool> done{false};
        auto user = [&](unsigned seed) {
            std::mt19937 random(seed);
            for (int i = 0; i < kRounds; ++i) {
                const std::string& key = keys[random() % keys.size()];
                CResourceSurface* surface = cache.Find(key);
                if (!surface) {
                    surface = Make(key, &cache);
                    // Both users can miss the same key and build it; Add takes one, and the loser
                    // releases its own, which deletes it.
                    if (!cache.Add(key, surface)) {
                        surface->Release();
                        continue;
                    }
                }
                if (surface->GetWidth() != 2)
                    ADD_FAILURE();
                surface->Release();
            }
        };
        std::thread pruner([&] {
            while (!done)
                cache.Prune();
        });
        std::thread first(user, 1u);
        std::thread second(user, 2u);
        first.join();
        second.join();
        // Set only after both users are joined, so the pruner runs beside them to the end; the
        // last Prune then meets no other thread and must empty the cache.
        done = true;
        pruner.join();
        cache.Prune();
        EXPECT_EQ(cache.GetCount(), 0u);
    }
    // More surfaces than the eight keys means that some key was built again.
    EXPECT_GT(g_made, static_cast<int>(keys.size()));
    EXPECT_EQ(g_deleted, g_made);
}

}  // namespace
