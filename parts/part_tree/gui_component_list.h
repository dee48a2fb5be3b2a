#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/part_tree/event_observer.h"

namespace partsengine {

class CAlphaClipperManager;
class CGUIComponent;
class CGUIController;
class CPartsController;
class IMakeGUIComponent;

// A is drawn before B: by model Z plus the parent's total Z, then total Y,
// then total X. Equal keys (and unordered floats) answer false both ways.
bool DrawOrderLess(CGUIComponent* a, CGUIComponent* b);

// The parts of one controller by number, in draw order, and their image.
class CGUIComponentList {
public:
    // `observer` (may be null) observes every part the list creates;
    // `clippers` holds the alpha clippers' use counts.
    CGUIComponentList(IEventObserver* observer, CAlphaClipperManager* clippers);
    virtual ~CGUIComponentList();
    CGUIComponentList(const CGUIComponentList&) = delete;
    CGUIComponentList& operator=(const CGUIComponentList&) = delete;

    void SetRemovalListener(IMakeGUIComponent* listener) { m_removalListener = listener; }
    void SetController(CGUIController* controller) { m_controller = controller; }
    CAlphaClipperManager* GetClipperManager() const { return m_clippers; }

    // False for a number below 1.
    bool Exists(std::int32_t number) const;
    // The part, made when missing. A number below 1 is reported in the
    // script's error box and answers null.
    CGUIComponent* Get(std::int32_t number);
    // The part when the list has it; never makes one or reports.
    CGUIComponent* Find(std::int32_t number) const;
    // Exists and Find in one lookup: the part when Exists answers true,
    // else null.
    CGUIComponent* FindListed(std::int32_t number) const;
    void Remove(std::int32_t number);
    // Removes the parts numbered 0 to `highest`, collecting their user values.
    void RemoveUpTo(std::int32_t highest, std::vector<std::int32_t>& userValues);
    void RemoveAll();
    void CollectUserValues(std::vector<std::int32_t>& out) const;
    void CollectInputSources(std::vector<CPartsController*>& out) const;
    // The frame's update of every part tree, the depths of the shown parts'
    // sprites from `depth` on, and the changed flags cleared. A tree whose
    // parts are all settled (nothing changed since they were last updated)
    // is left alone; when every tree is and the depths would come out as
    // last time, the step ends at once with `depth` where it ended then.
    void UpdateParts(std::int32_t elapsed, bool fast, bool conditionSwitch, std::int32_t& depth);
    void SortDrawOrder();
    // The frame's first look at the trees, before the sort: which are
    // settled. The sort is skipped when all are and it has run on the same
    // keys already; UpdateParts reuses the answers unless ForgetSettled was
    // called in between (input handled, motions advanced).
    void PrepareFrame(bool conditionSwitch);
    void ForgetSettled() {
        m_settledFresh = false;
        m_quiet = false;
        m_unsettledKnown = false;
        m_steady = false;
        m_steadyStage = kSteadyNone;
    }
    // Every parts view's slots; false as soon as one refuses.
    bool SetReductionSize(int size);
    bool SetThumbnailMode(bool on);

    const std::vector<CGUIComponent*>& GetDrawList() const { return m_drawList; }
    const std::vector<std::int32_t>& GetNumbers() const { return m_numbers; }
    std::size_t GetCount() const { return m_parts.size(); }
    // Changes whenever a part is added or removed: a part's cached parent
    // found under an unchanged generation is still the list's part.
    std::uint64_t GetGeneration() const { return m_generation; }
    // Told by each part as its update starts (a hint only). The whole step
    // updates each tree depth first, its parts found through their parents
    // and scattered in memory: while it runs, the parts the last such walk
    // updated next are asked for from memory ahead of their turn. Only the
    // walk's own parts (listed, held by it) count; a widget's inner parts
    // and other parts updated meanwhile are left out.
    void NoteUpdate(const CGUIComponent* part);
    // Told by each part as its update ends, its children's included. While
    // the whole step's walk runs with the draw order and the depths of the
    // last numbering standing, a part of the walk is numbered and cleared
    // there and then, while it is still in the cache, instead of in a pass
    // of its own after the walk.
    // `walkStamp` is the part's (GetWalkStamp).
    void NoteUpdated(CGUIComponent* part, std::uint64_t walkStamp) {
        if (m_finishing && walkStamp == m_walkStamp)
            FinishInWalk(part);
    }

    // Count, then per part in ascending number order a flag (1 for a part
    // whose "saved" flag is set) and, when 1, the number and the part image.
    bool Save(fileimage::CFileImageMaker& writer) const;
    // As Save, with flag 1 only for saved parts that are also shown.
    bool SaveShown(fileimage::CFileImageMaker& writer) const;
    // Replaces the parts with the image's. Parent cycles in the image are
    // broken (the part is left without a parent). A failed read leaves the
    // parts read so far and answers false.
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    bool SaveImpl(fileimage::CFileImageMaker& writer, bool shownOnly) const;
    struct CSortKey {
        std::int64_t m_z;
        float m_y;
        float m_x;
        CGUIComponent* m_part;
        // How many depths the part took in the last numbering (-1: unknown).
        std::int32_t m_depthCount;
        // Its place in the draw list before the sort.
        std::uint32_t m_index;
    };
    // DrawOrderLess on the keys.
    static bool DrawKeyLess(const CSortKey& a, const CSortKey& b) {
        if (a.m_z != b.m_z)
            return a.m_z < b.m_z;
        if (a.m_y < b.m_y)
            return true;
        if (a.m_y > b.m_y)
            return false;
        return a.m_x < b.m_x;
    }
    void RemovePart(std::map<std::int32_t, CGUIComponent*>::iterator it);

    IEventObserver* m_observer;
    IMakeGUIComponent* m_removalListener = nullptr;
    std::map<std::int32_t, CGUIComponent*> m_parts;
    std::vector<CGUIComponent*> m_drawList;
    std::vector<std::int32_t> m_numbers;
    // The same parts by number for the lookups: the scripts name a part by
    // number at every call, and the ordered map above (kept for walks in
    // number order) costs a pointer chase a level. A part being removed
    // leaves m_numbers before its release and m_parts after it; `m_listed`
    // follows the first, the entry itself the second.
    struct CEntry {
        CGUIComponent* m_part;
        bool m_listed;
    };
    std::unordered_map<std::int32_t, CEntry> m_byNumber;
    CGUIController* m_controller = nullptr;
    CAlphaClipperManager* m_clippers;
    std::uint64_t m_generation = 1;
    // Stamps the totals each part keeps for one sort.
    std::uint64_t m_sortStamp = 0;
    // Kept from frame to frame so that a frame allocates nothing.
    std::vector<CSortKey> m_sortKeys;
    std::vector<CGUIComponent*> m_updateParts;
    // The parts in the order the whole step's walk updated them (the first
    // m_orderLength places), and the generation under which that order
    // holds (0: none; a part that came or went makes it say nothing). A walk
    // writes its order over the last one's as it goes, m_noted places so
    // far, reading the last one's places ahead of it; most walks repeat the
    // last one, and an unchanged place is not written.
    void NoteUpdateInWalk(const CGUIComponent* part);
    [[gnu::noinline]] void AppendUpdate(const CGUIComponent* part);
    std::vector<const CGUIComponent*> m_updateOrder;
    std::size_t m_orderLength = 0;
    std::size_t m_noted = 0;
    std::uint64_t m_lastUpdateOrderGeneration = 0;
    bool m_notingUpdates = false;
    // Stamps the parts each whole-step walk holds.
    std::uint64_t m_walkStamp = 0;
    // The walk finishes its parts as they end their update (NoteUpdated),
    // under the generation m_finishGeneration: m_finished of them so far,
    // flagged by their place in the walk's copy m_finishParts, each taking
    // the depths it took in the last numbering unless m_finishDepthsKept
    // went false (a part needed more or fewer).
    void FinishInWalk(CGUIComponent* part);
    bool m_finishing = false;
    bool m_finishDepthsKept = false;
    const std::vector<CGUIComponent*>* m_finishParts = nullptr;
    std::vector<std::uint8_t> m_finishedFlags;
    std::size_t m_finished = 0;
    std::uint64_t m_finishGeneration = 0;

    // ---- Frames that change nothing ----
    // Finds the settled trees; false when some tree is not. Unless `full`,
    // only the roots that were not settled are looked at again when nothing
    // changed since the last update but what that update did to them. With
    // `reports`, a tree that is settled but for views that only report
    // counts as settled when every other tree is (m_reporters), and as
    // unsettled otherwise.
    bool FindSettledTrees(bool conditionSwitch, bool full = false, bool reports = true);
    // While every tree is settled (m_allSettled): the parts whose views only
    // report, in the order the update would reach them, found by the search
    // under the generation m_reportersGeneration.
    std::vector<CGUIComponent*> m_reporters;
    std::uint64_t m_reportersGeneration = 0;
    // The frame's reports in place of the reporting trees' updates; false
    // (none sent) when a view no longer only reports or a part came or went.
    bool SendReports();
    // The update of a frame whose search looked only at the unsettled roots:
    // just those are updated, numbered and cleared. False (nothing done)
    // when that cannot stand for the whole step.
    bool UpdateUnsettled(std::int32_t elapsed, bool fast, bool conditionSwitch, std::int32_t& depth);
    // Numbers every shown part from `depth` on, keeping where each began.
    void NumberAll(std::int32_t& depth);
    // UpdateParts past its shortcuts: the walk over every tree (apart, so
    // that a frame the shortcuts end keeps a light step).
    [[gnu::noinline]] void UpdateWhole(std::int32_t elapsed, bool fast, bool conditionSwitch,
                                       std::int32_t& depth);
    // By place in the draw list, whether the last search that looked at
    // every part found its parent cached (PeekParent found one without a
    // lookup), under the search stamp m_parentedStamp, the generation
    // m_parentedGeneration and the change count m_parentedCount (a sort
    // that moves the parts moves their answers too).
    std::vector<std::uint8_t> m_parented;
    std::vector<std::uint8_t> m_parentedMoved;
    bool m_parentedKept = false;
    std::uint64_t m_parentedStamp = 0;
    std::uint64_t m_parentedGeneration = 0;
    std::uint64_t m_parentedCount = 0;
    // Names each search; settled roots carry the stamp of the search.
    std::uint64_t m_settledStamp = 0;
    // The last search ran this frame with nothing run since.
    bool m_settledFresh = false;
    bool m_allSettled = false;
    // The last search found every tree settled, no part was updated since
    // and the change count was then m_quietCount: while it still is, no
    // tree can have changed and the search is not run again.
    bool m_quiet = false;
    std::uint64_t m_quietCount = 0;
    // Every part kept its image at the end of the last update, under this
    // generation and condition switch.
    bool m_imagesKept = false;
    std::uint64_t m_imagesGeneration = 0;
    bool m_imagesConditionSwitch = false;
    // The draw order was sorted on the keys the parts hold now: no update
    // and no part added or removed since.
    bool m_sortCurrent = false;
    std::uint64_t m_sortGeneration = 0;
    // The last depth numbering: where it began and ended, and whether the
    // draw order or the parts changed since.
    bool m_depthsKept = false;
    // A sort changed the draw order since: m_depths holds where each part
    // would begin, each taking as many depths as last time, which the next
    // whole step's walk checks part by part as it numbers them.
    bool m_depthsPlanned = false;
    std::int32_t m_depthStart = 0;
    std::int32_t m_depthEnd = 0;
    // Where each part of the draw list began in the last numbering, and
    // where the last one ended (empty when unknown).
    std::vector<std::int32_t> m_depths;

    // ---- Frames where a few trees change ----
    // A hovered widget that reports from its update every frame, other than
    // by Report alone (a hovered scroll bar), keeps its tree unsettled while
    // every other tree stays settled. The roots that were not
    // settled at the last search, each at its place in the draw list; only
    // roots without children (nor a parent) are followed this way.
    struct CUnsettledRoot {
        CGUIComponent* m_part;
        std::size_t m_index;
        // In m_sortStale: the root's scroll links were 0 through its last
        // update, so it has no scroll offsets.
        bool m_unscrolled = false;
    };
    std::vector<CUnsettledRoot> m_unsettled;
    // Every root outside m_unsettled was settled at the last search, and no
    // change was noted since but by the update of those roots' own trees,
    // which noted none: while the change count is still m_unsettledCount, the
    // next search looks at m_unsettled only.
    bool m_unsettledKnown = false;
    std::uint64_t m_unsettledCount = 0;
    // The last full search listed every unsettled root in m_unsettled.
    bool m_unsettledComplete = false;
    // The roots a frame updates, kept from frame to frame.
    std::vector<CUnsettledRoot> m_updateRoots;
    // The fresh search looked at m_unsettled only (no tree is stamped).
    bool m_partial = false;
    // The sort keys kept are those of the draw list but for m_sortStale's
    // roots, which were updated since the sort.
    bool m_sortKeysButStale = false;
    std::vector<CUnsettledRoot> m_sortStale;
    // Whether a stale root's key is still the one it was sorted on. A root
    // without a parent or scroll offsets has its own z, y and x for keys,
    // read straight from its model.
    bool KeepsSortKey(const CUnsettledRoot& root);
    // Whether `key` is still the key of `part`, which has no parent and no
    // scroll offsets, read straight from its model.
    static bool UnscrolledKeyStands(const CSortKey& key, const CGUIComponent* part);
    // UpdateUnsettled's work on its copy of the roots: their updates, then
    // their depths and the bookkeeping after them.
    void UpdateRoots(CUnsettledRoot* roots, std::size_t count, std::int32_t elapsed, bool fast,
                     bool conditionSwitch, std::int32_t& depth);
    void UpdateRoot(CUnsettledRoot& root, std::int32_t elapsed, bool fast, bool conditionSwitch);
    // Each root given the depths it had from `depth` on; false (and the
    // rest left alone) as soon as one needs more or fewer.
    bool NumberRoots(const CUnsettledRoot* roots, std::size_t count, bool same, std::int32_t depth);
    // `same`: no part came or went in the updates, which began with the
    // change count `changes` and the search stamp `search`.
    void FinishRoots(const CUnsettledRoot* roots, std::size_t count, bool same, bool numbered,
                     std::uint64_t changes, std::uint64_t search, bool conditionSwitch, std::int32_t& depth);

    // ---- Restless roots that change nothing ----
    // A hovered widget's root stays unsettled frame after frame while its
    // update changes nothing the step looks at. The last update of the
    // unsettled roots noted no change, kept their depths and left the sort
    // keys those sorted on but for theirs; each is a lone root without a
    // parent number or scroll offsets, whose key is read from its model.
    // While the change count, the parts and the condition switch stay, the
    // next frame's search and sort look at those roots' views and keys only.
    bool m_steady = false;
    // How far this frame went that way: its search (PrepareFrame) and then
    // its sort (SortDrawOrder) took it.
    enum : std::uint8_t { kSteadyNone, kSteadySearched, kSteadySorted };
    std::uint8_t m_steadyStage = kSteadyNone;
    // PrepareFrame's search while m_steady is up: the roots' views and
    // places when the roots are as the last update left them, else the
    // whole FindSettledTrees.
    void SearchSteady(bool conditionSwitch);
    bool RootsStayRestless(bool conditionSwitch);
    // The sort's look at the unsettled roots' keys; false (nothing done)
    // when one moved.
    bool SortSteady();
    // SortDrawOrder past its shortcuts for frames that change nothing.
    void SortKeys();
    // The sort key of the part at `index` of the draw list, its totals taken
    // under the sort stamp `stamp`; with `counted`, the depths it took come
    // from m_depths.
    void MakeKey(std::size_t index, std::uint64_t stamp, bool counted);
    // UpdateUnsettled for the one root of such a frame.
    void UpdateSteadyRoot(std::int32_t elapsed, bool fast, bool conditionSwitch, std::int32_t& depth);
};

}  // namespace partsengine
