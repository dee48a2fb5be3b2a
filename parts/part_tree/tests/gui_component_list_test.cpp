/*
 * Checks a list of parts as a whole: how numbers are looked up, how the draw order is sorted and
 * numbered, how parts are saved, loaded and removed, and how damaged images are survived. Most
 * tests make parts through the fixture's list, write straight into their models and compare what
 * the list or the fake views recorded. Images go out through SaveList and come back into a
 * separate CLoadedList, so both lists can be compared. The later tests also cover clipper use
 * counts, the event subject and the clipboard.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "foundation/app.h"
#include "foundation/text/sjis_literal.h"
#include "parts/part_tree/clipboard_wrapper.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/recording_sprite.h"
#include "platform/headless/box_recorder.h"
#include "script_vm/vm_interface.h"

namespace {

using namespace partstest;

// The script's error box as the list reaches it: main system, VM, box.
class CRecordingVM : public IVM, public IErrorMsgBox, public IMainSystem {
public:
    // The object lives on the test's stack, so the counts are fixed and Release deletes nothing.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Init(IMainSystem*, IInitMainSystem*) override { return true; }
    bool Run() override { return true; }
    void* QueryInterface(const GUID& id) override {
        // Each interface is a base of its own with its own address in the object. The cast has to
        // come before the pointer turns into void*, or the caller would read the wrong base.
        if (common::GUIDEquals(id, kolm3vm::kIID_IErrorMsgBox))
            return static_cast<IErrorMsgBox*>(this);
        if (common::GUIDEquals(id, kolm3vm::kIID_IVM))
            return static_cast<IVM*>(this);
        return nullptr;
    }
    int Reserved(std::uint32_t) override { return 0; }
    bool Show(const char* text) override {
        m_shown.push_back(text);
        return true;
    }
    std::vector<std::string> m_shown;
};

// The observer and clippers a second list needs, made before it.
struct CListServices {
    CGUIMessageList m_ownMessages;
    CAlphaClipperManager m_ownClippers;
};

// A list of its own, beside the fixture's, that a saved image is loaded into.
class CLoadedList : private CListServices, public CGUIComponentList {
public:
    // The private base is built before the list, so both addresses point at finished objects here,
    // and it is destroyed after the list.
    CLoadedList() : CGUIComponentList(&m_ownMessages, &m_ownClippers) {}
    using CGUIComponentList::Load;
    bool Load(const std::vector<std::uint8_t>& image) {
        fileimage::CFileImageAnalyser reader(image);
        return Load(reader);
    }
};

class GUIComponentListTest : public testing::Test, public CGUIFixture {
protected:
    // Get makes a part the list does not hold yet, so this both creates and looks up. A bare
    // Part(n) in a test is there to create n.
    CGUIComponent* Part(std::int32_t number) { return m_list->Get(number); }
    std::vector<std::int32_t> DrawOrder() const {
        std::vector<std::int32_t> order;
        for (CGUIComponent* part : m_list->GetDrawList())
            order.push_back(part->GetNumber());
        return order;
    }
    std::vector<std::uint8_t> SaveList() {
        fileimage::CFileImageMaker image;
        EXPECT_TRUE(m_list->Save(image));
        return image.GetVector();
    }
    platform::dialog::CBoxRecorder m_boxes;
};

TEST_F(GUIComponentListTest, PartZeroIsReportedOnceAndNothingIsMade) {
    CRecordingVM vm;
    ASSERT_TRUE(mainsystem::Create());
    ASSERT_TRUE(mainsystem::Register(static_cast<IMainSystem*>(&vm)));
    EXPECT_FALSE(m_list->Exists(0));
    EXPECT_EQ(m_list->Get(0), nullptr);
    EXPECT_EQ(m_list->Get(-3), nullptr);
    // Comes before the checks, so a failed ASSERT cannot leave the local vm registered after it is
    // gone.
    mainsystem::Destroy();
    // Three calls give two texts: Exists only answers, while each Get with a number below 1
    // reports.
    ASSERT_EQ(vm.m_shown.size(), 2u);
    EXPECT_EQ(vm.m_shown[0], common::SJ("無効なパーツ番号【 0 】です\n"));
    EXPECT_EQ(m_list->GetCount(), 0u);
    EXPECT_EQ(m_list->Get(0), nullptr);  // no main system: nothing shown, nothing made
}

TEST_F(GUIComponentListTest, DrawOrderByTotalZThenYThenX) {
    Part(1)->GetModel().m_z = 5;
    Part(1)->GetModel().m_x = 30;
    Part(2)->GetModel().m_z = 1;
    Part(3)->GetModel().m_z = 5;
    Part(3)->GetModel().m_x = 10;
    Part(4)->GetModel().m_z = 20;
    Part(5)->GetModel().m_z = -10;  // under 4: sorts as 10
    ASSERT_TRUE(Part(5)->SetParent(4));
    Part(6)->GetModel().m_z = 5;
    Part(6)->GetModel().m_y = -1;
    m_list->SortDrawOrder();
    // Part 2 has total z 1; parts 1, 3 and 6 have 5; part 5 has 20 - 10 = 10 and part 4 has 20.
    // Among the three at 5, the y of -1 puts 6 first, then x puts 3 (10) before 1 (30).
    EXPECT_EQ(DrawOrder(), (std::vector<std::int32_t>{2, 6, 3, 1, 5, 4}));
}

// The sort takes each part's totals once and its children reuse them: the
// order must be the one the walking comparison gives, frame after frame as
// parents move, ties included.
TEST_F(GUIComponentListTest, SortMatchesTheWalkingComparisonAsTreesMove) {
    std::mt19937 random(7);
    auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    constexpr int kCount = 120;
    for (int number = 1; number <= kCount; ++number) {
        CGUIModel& model = Part(number)->GetModel();
        // With 120 parts drawing from seven depths and few positions, ties are common, which
        // brings the later sort keys into play.
        model.m_z = pick(-3, 3);
        model.m_x = static_cast<float>(pick(0, 4)) * 0.5f;
        model.m_y = static_cast<float>(pick(0, 4));
        model.m_shakeX = pick(-1, 1);
        model.m_shakeY = pick(-1, 1);
        if (number > 1 && pick(0, 3) != 0) {
            // Taking the parent from the lower numbers rules out cycles, so SetParent has nothing
            // to refuse.
            ASSERT_TRUE(Part(number)->SetParent(pick(1, number - 1)));
        }
    }
    for (int frame = 0; frame < 4; ++frame) {
        std::vector<CGUIComponent*> expected = m_list->GetDrawList();
        // std::sort does not keep equal elements in order, so this holds only while DrawOrderLess
        // tells any two parts apart.
        std::sort(expected.begin(), expected.end(), DrawOrderLess);
        m_list->SortDrawOrder();
        ASSERT_EQ(m_list->GetDrawList(), expected) << frame;
        // Move some parents (their subtrees follow) and lift some depths.
        for (int i = 0; i < 10; ++i) {
            CGUIModel& model = Part(pick(1, kCount))->GetModel();
            model.m_y += static_cast<float>(pick(-2, 2));
            model.m_z += pick(-1, 1);
        }
    }
}

// Children are looked up once while the list keeps its parts; a part
// removed and made again under the same number, or a child list changed in
// place, is followed at once.
TEST_F(GUIComponentListTest, ChildLookupsFollowRemovedPartsAndChangedChildLists) {
    UseFakePartsView();
    Part(1);
    ASSERT_TRUE(Part(2)->SetParent(1));
    ASSERT_TRUE(Part(3)->SetParent(1));
    Part(1)->Update(0, false, true);
    EXPECT_EQ(Fake(Part(2))->m_updates, 1);
    m_list->Remove(2);
    ASSERT_TRUE(Part(2)->SetParent(1));  // a new part 2
    EXPECT_EQ(Part(1)->GetModel().m_children, (std::vector<std::int32_t>{3, 2}));
    Part(1)->Update(0, false, true);
    // The new part 2 has a new view that counts from 0, while part 3 has now been through both
    // updates.
    EXPECT_EQ(Fake(Part(2))->m_updates, 1);
    EXPECT_EQ(Fake(Part(3))->m_updates, 2);
    // Same parts, a changed child list: 4 (whose parent is 1) comes in, 2 goes.
    Part(4)->GetModel().m_parent = 1;
    Part(1)->GetModel().m_children = {4, 3};
    Part(1)->Update(0, false, true);
    EXPECT_EQ(Fake(Part(4))->m_updates, 1);
    EXPECT_EQ(Fake(Part(3))->m_updates, 3);
    EXPECT_EQ(Fake(Part(2))->m_updates, 1);
    // A listed child whose parent became another part is skipped.
    Part(3)->GetModel().m_parent = 4;
    Part(1)->Update(0, false, true);
    EXPECT_EQ(Fake(Part(3))->m_updates, 3);
    EXPECT_EQ(Part(1)->GetMaxTreeZ(), 0);
}

TEST_F(GUIComponentListTest, UpdateNumbersOnlyShownPartsAndClearsChanges) {
    UseFakePartsView();
    Part(1);
    Part(2)->GetModel().m_show = false;
    Part(3)->SetAlpha(0);
    Part(4);
    ASSERT_TRUE(Part(4)->SetParent(1));
    std::int32_t depth = 100;
    m_list->UpdateParts(16, false, true, depth);
    // Each shown part takes three depth numbers here: 1 starts at 100, 4 at 103, and the next free
    // one is 106. The hidden part 2 and the transparent part 3 stay at -1.
    EXPECT_EQ(Fake(Part(1))->m_z, 100);
    EXPECT_EQ(Fake(Part(2))->m_z, -1);
    EXPECT_EQ(Fake(Part(3))->m_z, -1);
    EXPECT_EQ(Fake(Part(4))->m_z, 103);  // the hidden parts took nothing
    EXPECT_EQ(depth, 106);
    for (int number = 1; number <= 4; ++number) {
        EXPECT_EQ(Fake(Part(number))->m_updates, 1) << number;  // 4 once, through its parent
        EXPECT_FALSE(Part(number)->GetModel().m_changed);
        EXPECT_EQ(Fake(Part(number))->m_clears, 1);
    }
}

TEST_F(GUIComponentListTest, SavedFlagImageAndRoundTrip) {
    UseFakePartsView();
    for (int number = 1; number <= 3; ++number) {
        Part(number)->GetModel().m_x = static_cast<float>(number * 10);
        Fake(Part(number))->m_width = number;
    }
    Part(2)->GetModel().m_saved = false;
    ASSERT_TRUE(Part(3)->SetParent(1));
    const std::vector<std::uint8_t> image = SaveList();
    fileimage::CFileImageAnalyser reader(image);
    std::int32_t count = 0;
    std::int32_t flag = 0;
    std::int32_t number = 0;
    ASSERT_TRUE(reader.ReadInt(count) && reader.ReadInt(flag) && reader.ReadInt(number));
    // The count includes the unsaved part 2, since an unsaved part still writes its 0 flag.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(number, 1);

    CLoadedList loaded;
    ASSERT_TRUE(loaded.Load(image));
    EXPECT_EQ(loaded.GetNumbers(), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(loaded.Get(3)->GetParent(), loaded.Get(1));
    EXPECT_EQ(Fake(loaded.Get(3))->m_width, 3);
    // The third entry: saved flag off writes 0 with nothing after it.
    fileimage::CFileImageMaker resaved;
    // The load brought back only 1 and 3, so Get makes part 2 anew here. Marked unsaved, it writes
    // the single 0 between the entries of 1 and 3, which makes the two images equal byte for byte.
    loaded.Get(2)->GetModel().m_saved = false;
    ASSERT_TRUE(loaded.Save(resaved));
    EXPECT_EQ(resaved.GetVector(), image);

    Part(3)->GetModel().m_show = false;
    fileimage::CFileImageMaker shown;
    ASSERT_TRUE(m_list->SaveShown(shown));
    fileimage::CFileImageAnalyser shownReader(shown.GetVector());
    ASSERT_TRUE(loaded.Load(shownReader));
    // Part 2 is still unsaved and part 3 is now hidden, which leaves 1. The load also replaced the
    // three parts this list held before.
    EXPECT_EQ(loaded.GetNumbers(), (std::vector<std::int32_t>{1}));
}

TEST_F(GUIComponentListTest, ParentCycleInAnImageIsBroken) {
    Part(1);
    ASSERT_TRUE(Part(2)->SetParent(1));
    Part(3);
    std::vector<std::uint8_t> image = SaveList();
    // Name 2 as the parent of 1 inside the image (model parents are not
    // checked by the model's reader).
    Part(1)->GetModel().m_parent = 2;
    Part(3)->GetModel().m_parent = 3;
    image = SaveList();
    m_boxes.ClearRecorded();
    CLoadedList loaded;
    ASSERT_TRUE(loaded.Load(image));
    EXPECT_EQ(loaded.Get(1)->GetModel().m_parent, 0);
    EXPECT_EQ(loaded.Get(2)->GetParent(), loaded.Get(1));
    EXPECT_EQ(loaded.Get(3)->GetModel().m_parent, 0);
    // One box for each broken cycle: the one through 1 and 2, and part 3 under itself. The link
    // dropped in the first is that of part 1, so 2 stays its child.
    EXPECT_EQ(m_boxes.RecordedTexts().size(), 2u);
    // Totals and the update end.
    EXPECT_EQ(loaded.Get(2)->GetTotalZ(), 0);
    std::int32_t depth = 0;
    loaded.UpdateParts(1, false, true, depth);
    EXPECT_EQ(loaded.Get(1)->GetMaxTreeZ(), 0);
    EXPECT_FALSE(loaded.Get(1)->IsAlphaClipperInTree());
}

// An image that breaks off after a cycle keeps the parts read so far: the
// cycle is broken all the same, so the next frame ends.
TEST_F(GUIComponentListTest, ImageBreakingOffAfterACycleLeavesNoCycle) {
    // Written straight into the models, since SetParent would refuse the second link.
    Part(1)->GetModel().m_parent = 2;
    Part(2)->GetModel().m_parent = 1;
    Part(3);
    std::vector<std::uint8_t> image = SaveList();
    image.resize(image.size() - 8);  // inside part 3
    m_boxes.ClearRecorded();
    CLoadedList loaded;
    EXPECT_FALSE(loaded.Load(image));
    // Part 3 is listed although its data ends early, so a part enters the list before its data is
    // read in full.
    EXPECT_EQ(loaded.GetNumbers(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(loaded.Get(1)->GetModel().m_parent, 0);
    EXPECT_EQ(loaded.Get(2)->GetParent(), loaded.Get(1));
    EXPECT_EQ(m_boxes.RecordedTexts().size(), 1u);
    loaded.SortDrawOrder();
    std::int32_t depth = 0;
    loaded.UpdateParts(1, false, true, depth);
    EXPECT_EQ(loaded.Get(2)->GetTotalZ(), 0);
    // The fixture's own list still holds the cycle it was saved from.
    Part(1)->GetModel().m_parent = 0;
}

TEST_F(GUIComponentListTest, ChildListsFollowOnlyTrueChildren) {
    UseFakePartsView();
    Part(1);
    ASSERT_TRUE(Part(2)->SetParent(1));
    Part(2)->GetModel().m_z = 7;
    // A damaged list names the parent itself and a stranger as children.
    Part(1)->GetModel().m_children = {1, 2, 3};
    Part(3)->GetModel().m_z = 50;
    // A listed child counts only if its own parent number agrees. Part 3 with its 50 has no
    // parent, so the answer is 7; following part 1 into itself would not end.
    EXPECT_EQ(Part(1)->GetMaxTreeZ(), 7);
    m_clippers.AddUse(3);
    EXPECT_FALSE(Part(1)->IsAlphaClipperInTree());
    m_clippers.AddUse(2);
    EXPECT_TRUE(Part(1)->IsAlphaClipperInTree());
    Part(1)->Update(0, false, true);
    EXPECT_EQ(Fake(Part(3))->m_updates, 0);
    EXPECT_EQ(Fake(Part(2))->m_updates, 1);
}

TEST_F(GUIComponentListTest, RemoveUpToCollectsUserValues) {
    for (int number : {1, 2, 5, 9}) {
        Part(number)->GetModel().m_userValue = number * 100;
    }
    // The 42 must be gone afterwards: the values are replaced, not added to.
    std::vector<std::int32_t> values = {42};
    // The limit is inclusive: 5 goes, 9 stays.
    m_list->RemoveUpTo(5, values);
    EXPECT_EQ(values, (std::vector<std::int32_t>{100, 200, 500}));
    EXPECT_EQ(m_list->GetNumbers(), (std::vector<std::int32_t>{9}));
    m_list->CollectUserValues(values);
    EXPECT_EQ(values, (std::vector<std::int32_t>{900}));
}

// The number lookups against a plain set over random adds and removals:
// Exists, Find and FindListed agree with the ordered numbers at every step.
TEST_F(GUIComponentListTest, LookupsFollowAddsAndRemovals) {
    std::mt19937 random(40);
    std::set<std::int32_t> model;
    std::vector<std::int32_t> values;
    for (int step = 0; step < 600; ++step) {
        const std::int32_t number = static_cast<std::int32_t>(random() % 64) + 1;
        // Four of six draws add a number and one removes one. The range removal runs at most on
        // every 50th step, so the list does not keep being emptied.
        switch (random() % 6) {
            case 0:
                m_list->Remove(number);
                model.erase(number);
                break;
            case 1:
                if (step % 50 == 0) {
                    m_list->RemoveUpTo(number / 2, values);
                    // upper_bound takes number / 2 itself along, as RemoveUpTo does; for number 1
                    // the limit is 0 and nothing goes.
                    model.erase(model.begin(), model.upper_bound(number / 2));
                }
                break;
            default:
                ASSERT_NE(Part(number), nullptr);
                model.insert(number);
        }
        ASSERT_EQ(m_list->GetNumbers(), std::vector<std::int32_t>(model.begin(), model.end()));
        // Numbers run from 1 to 64, so this also asks for two below and two above the range.
        for (std::int32_t n = -1; n <= 66; ++n) {
            CGUIComponent* listed = m_list->FindListed(n);
            ASSERT_EQ(m_list->Exists(n), model.count(n) != 0) << n;
            ASSERT_EQ(listed != nullptr, model.count(n) != 0) << n;
            ASSERT_EQ(m_list->Find(n), listed) << n;
            if (listed) {
                ASSERT_EQ(listed->GetNumber(), n);
            }
        }
    }
    m_list->RemoveAll();
    EXPECT_EQ(m_list->FindListed(1), nullptr);
    EXPECT_EQ(m_list->Find(1), nullptr);
}

TEST_F(GUIComponentListTest, InputSourcesOfShownPartsAndSpriteNumbers) {
    UseFakePartsView();
    Part(1);
    Part(2)->GetModel().m_show = false;
    Part(3)->SetAlpha(0);
    std::vector<CPartsController*> sources;
    m_list->CollectInputSources(sources);
    EXPECT_EQ(sources, (std::vector<CPartsController*>{Fake(Part(1))->GetPartsController()}));

    auto* sprite = new testsupport_parts::CRecordingSprite();
    sprite->m_number = 77;
    Fake(Part(1))->GetLLParts()->AttachSprite(2, sprite);
    std::vector<int> numbers;
    Part(1)->GetSpriteNumbers(2, numbers);
    Part(1)->GetSpriteNumbers(4, numbers);
    // The second call finds no sprite in slot 4 and keeps the 77 already there, so the numbers of
    // several slots can be gathered in one vector.
    EXPECT_EQ(numbers, (std::vector<int>{77}));
    // Kinds 10 and above shape the parts view's slot; below, a view of the kind.
    ASSERT_NE(Part(1)->GetViewOrSprite(kSpriteKindLoopCG, 3), nullptr);
    ASSERT_NE(Fake(Part(1))->GetLLParts()->GetSprite(3), nullptr);
    EXPECT_EQ(Fake(Part(1))->GetLLParts()->GetSprite(3)->GetKind(), kSpriteKindLoopCG);
    EXPECT_EQ(Part(1)->GetViewOrSprite(kViewButton, 1), nullptr);  // no button view yet
    // The refused kind still cost the part its former view, so callers must be ready for null
    // until a kind that can be made is asked for.
    EXPECT_EQ(Part(1)->GetView(), nullptr);
    EXPECT_EQ(Part(1)->GetViewOrSprite(kViewCheckBox, 1)->GetViewKind(), kViewCheckBox);
}

// ---- Alpha clippers ----------------------------------------------------------------

TEST_F(GUIComponentListTest, ClipperUseCountsAndImage) {
    Part(1)->SetAlphaClipper(5);
    Part(1)->SetAlphaClipper(9);
    Part(1)->SetAlphaClipper(5);
    // Switching from 5 to 9 gives 5 back, and switching again gives 9 back: 5 ends with one use, 9
    // with none, but its entry stays.
    EXPECT_EQ(m_clippers.GetCounts(), (std::map<std::int32_t, std::int32_t>{{5, 1}, {9, 0}}));
    // The entry alone decides, even with no uses left.
    EXPECT_TRUE(Part(9)->IsAlphaClipperInTree());

    fileimage::CFileImageMaker image;
    m_clippers.Save(image);
    CAlphaClipperManager loaded;
    fileimage::CFileImageAnalyser reader(image.GetVector());
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_EQ(loaded.GetCounts(), m_clippers.GetCounts());
    fileimage::CFileImageMaker again;
    loaded.Save(again);
    EXPECT_EQ(again.GetVector(), image.GetVector());

    // The counts are 0 and 0x80000000, low byte first, which is negative as a signed number. Both
    // mean an empty table, the bytes after the count are ignored, and the entries from before are
    // cleared.
    for (std::vector<std::uint8_t> bytes :
         {std::vector<std::uint8_t>{0, 0, 0, 0}, std::vector<std::uint8_t>{0, 0, 0, 0x80, 1, 2, 3}}) {
        fileimage::CFileImageAnalyser empty(bytes);
        EXPECT_TRUE(loaded.Load(empty));
        EXPECT_TRUE(loaded.GetCounts().empty());
    }
    // One entry is announced, but the bytes end after its number 5, before the use count.
    std::vector<std::uint8_t> shortEntry = {1, 0, 0, 0, 5, 0, 0, 0};
    fileimage::CFileImageAnalyser cut(shortEntry);
    EXPECT_FALSE(loaded.Load(cut));
}

TEST(EventSubjectTest, ObserverAddedTwiceIsNotifiedOnce) {
    CEventSubject subject;
    CEventLog log;
    subject.AddObserver(&log);
    subject.AddObserver(&log);
    subject.NotifyClick(1, 2, 4);
    EXPECT_EQ(log.m_lines, (std::vector<std::string>{"Click 1 2 4"}));
    subject.RemoveObserver(&log);
    // One removal is enough after two adds, as the second add stored nothing.
    subject.NotifyDragLeave(3);
    EXPECT_EQ(log.m_lines.size(), 1u);
}

TEST(ClipboardWrapperTest, ShiftJisTextRoundTripsHeadless) {
    CClipboardWrapper clipboard;
    const std::string text = common::SJ("クリップボード：ソ表");  // trail bytes 0x5C
    clipboard.SetText(text);
    EXPECT_EQ(clipboard.GetText(), text);
}

// ---- Damaged images ------------------------------------------------------------------

TEST_F(GUIComponentListTest, MutatedListAndQueueImagesNeverCrash) {
    for (int number = 1; number <= 4; ++number) {
        Part(number)->GetModel().m_userValue = number;
        Part(number)->AddMotionCG("cg%d", 0, 0, 0, 5, "");
    }
    ASSERT_TRUE(Part(2)->SetParent(1));
    ASSERT_TRUE(Part(4)->SetParent(2));
    Part(3)->OnClick(nullptr, 1, 2, 1);
    Part(3)->OnCheckChanged(nullptr, true);
    const std::vector<std::uint8_t> list = SaveList();
    fileimage::CFileImageMaker queueImage;
    ASSERT_TRUE(m_messages.Save(queueImage));
    const std::vector<std::uint8_t> queue = queueImage.GetVector();

    std::mt19937 random(33);
    int loadedLists = 0;
    for (int round = 0; round < 400; ++round) {
        const bool isList = round % 2 == 0;
        std::vector<std::uint8_t> bytes = isList ? list : queue;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 4) {
                case 0:
                    bytes[at] = static_cast<std::uint8_t>(random());
                    break;
                case 1:
                    bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                    break;
                case 2:
                    bytes.resize(at);
                    break;
                default:
                    bytes[at] = (random() % 2) ? 0xFF : 0x00;
                    break;
            }
            // A cut at 0 leaves no bytes, and the next random() % bytes.size() would divide by
            // zero.
            if (bytes.empty())
                break;
        }
        fileimage::CFileImageAnalyser reader(bytes);
        if (isList) {
            CLoadedList loaded;
            if (loaded.Load(reader))
                ++loadedLists;
            // A failed load keeps the parts read so far: frames go on with them.
            std::int32_t depth = 0;
            // These walks go up and down the parent links, so a cycle left by a damaged image
            // would show here as endless recursion.
            loaded.SortDrawOrder();
            loaded.UpdateParts(1, false, true, depth);
            for (std::int32_t number : loaded.GetNumbers())
                loaded.Get(number)->GetMaxTreeZ();
        } else {
            CGUIMessageList messages;
            messages.Load(reader);
        }
    }
    // If each damaged list were refused, the walks above would only see partial loads, so at least
    // one must load in full.
    EXPECT_GT(loadedLists, 0);
}

}  // namespace
