#include "parts/script_library/flat_operations.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/string_wrapper.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_engine.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/flat/flat_sprite.h"
#include "parts/flat/flat_view.h"
#include "parts/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/ll_parts.h"
#include "parts/script_library/hll_arguments.h"
#include "parts/script_library/sprite_operations.h"
#include "parts/widgets/gui_parts_view.h"

namespace partsengine {

namespace {

using Args = CHLLArguments;
using Elements = CSubOperationArrays;

// The slot made a Flat sprite; null without a part, a parts view or a state in 0..3.
CFlatSprite* Flat(CGUIComponent* part, int state) {
    CLLParts* slots = GetPartsViewSlots(part);
    return slots ? slots->GetFlatSprite(state) : nullptr;
}

// The parts view, when the slot can be made a Flat sprite.
CGUIPartsView* PartsView(CGUIComponent* part, int state) {
    if (!Flat(part, state))
        return nullptr;
    return dynamic_cast<CGUIPartsView*>(part->MakePartsView());
}

CFlatView* View(CFlatSprite* sprite) {
    return sprite ? sprite->GetView() : nullptr;
}

CFlatLayerView* Root(CFlatSprite* sprite) {
    CFlatView* view = View(sprite);
    return view ? view->GetRootLayerView() : nullptr;
}

CFlatData* Data(CFlatSprite* sprite) {
    CFlatView* view = View(sprite);
    return view ? view->GetData() : nullptr;
}

std::string NameAt(CFlatSprite* sprite, int index, bool images) {
    CFlatData* data = Data(sprite);
    if (!data || index < 0)
        return "";
    std::vector<std::string> names;
    if (images)
        data->GetImageNameList(names);
    else
        data->GetSoundNameList(names);
    return static_cast<std::size_t>(index) < names.size() ? names[static_cast<std::size_t>(index)] : "";
}

std::string ElementText(const Elements& e, int k) {
    const char* text =
        e.m_strings[static_cast<std::size_t>(k)] ? e.m_strings[static_cast<std::size_t>(k)]->Get() : nullptr;
    return text ? text : "";
}

void SetElementText(Elements& e, int k, const std::string& text) {
    if (IString* s = e.m_strings[static_cast<std::size_t>(k)])
        s->Set(text.c_str());
}

// Operation rows: a body given the Flat sprite (null: no part or no slot)
// with the state in slot `state`.
#define PE_OP(number, state, body)                    \
    {                                                 \
        number, [](CGUIComponent* p, const Args& a) { \
            CFlatSprite* s = Flat(p, a.Int(state));   \
            body;                                     \
        }                                             \
    }
#define PE_VIEW_BOOL(number, body)     \
    PE_OP(number, 1, {                 \
        CFlatView* v = View(s);        \
        if (v)                         \
            body;                      \
        a.SetResultBool(v != nullptr); \
    })

const std::vector<SPartOperationRow> kOperations = {
    PE_OP(303, 2, a.SetResultBool(s && s->SetFlatName(a.Text(1)))),
    {304,
     [](CGUIComponent* p, const Args& a) {
         CGUIPartsView* v = PartsView(p, a.Int(1));
         a.SetResultBool(v && v->IsFlatPlaybackEnd(a.Int(1)));
     }},
    {305, [](CGUIComponent* p, const Args& a) { a.SetResultInt(GetPartsFlatCurrentFrame(p, a.Int(1))); }},
    PE_OP(306, 1,
          {
              if (s)
                  s->Restart();
              a.SetResultBool(s != nullptr);
          }),
    PE_OP(307, 1,
          {
              CFlatLayerView* root = Root(s);
              a.SetResultBool(root && root->JumpToEnd());
          }),
    // True even when a negative value has the rectangle ignored.
    PE_OP(308, 5,
          {
              if (s)
                  s->SetClipRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4));
              a.SetResultBool(s != nullptr);
          }),
    PE_OP(309, 2,
          {
              const bool loaded = s && s->SetFlatName(a.Text(1));
              if (loaded && View(s))
                  View(s)->m_stopped = true;
              a.SetResultBool(loaded);
          }),
    PE_VIEW_BOOL(310, v->m_stopped = true),
    PE_VIEW_BOOL(311, v->m_stopped = false),
    {312,
     [](CGUIComponent* p, const Args& a) {
         CGUIPartsView* v = PartsView(p, a.Int(2));
         a.SetResultBool(v && v->SeekFlatFrame(a.Int(2), a.Int(1)));
     }},
    {313, [](CGUIComponent* p, const Args& a) { a.SetResultInt(GetPartsFlatEndFrame(p, a.Int(1))); }},
    // Without a part the variable keeps its text.
    {315,
     [](CGUIComponent* p, const Args& a) {
         if (CGUIPartsView* v = PartsView(p, a.Int(2)))
             a.SetRefText(1, v->GetFlatInfoText(a.Int(2)));
     }},
    PE_OP(316, 3,
          {
              if (View(s)) {
                  const std::string image = a.Text(1);
                  s->GetProxyData().SetImageCG(a.Text(2), image);
                  s->ApplyImageProxy(image);
              }
          }),
    PE_OP(317, 3,
          {
              if (View(s)) {
                  const std::string sound = a.Text(1);
                  s->GetProxyData().SetSound(sound, a.Int(2));
                  s->ApplySoundProxy(sound);
              }
          }),
};

#undef PE_OP
#undef PE_VIEW_BOOL

// Sub-operation rows: ints, floats and strings needed, the element of the
// state, and a body given the Flat sprite (null: no part or no slot).
#define PE_SUB(number, ints, floats, strings, state, body)                 \
    {                                                                      \
        number, ints, floats, strings, [](CGUIComponent* p, Elements& e) { \
            CFlatSprite* s = Flat(p, *e.m_ints[state]);                    \
            body;                                                          \
        }                                                                  \
    }
// An int output into I2 (state in I1), 0 without a sprite.
#define PE_SUB_INT(number, expr) PE_SUB(number, 3, 0, 0, 1, *e.m_ints[2] = s ? (expr) : 0)

const std::vector<SPartSubOperationRow> kSubOperations = {
    {142, 2, 0, 1,
     [](CGUIComponent* p, Elements& e) { SetElementText(e, 0, GetPartsFlatName(p, *e.m_ints[1])); }},
    {143, 3, 0, 0,
     [](CGUIComponent* p, Elements& e) { *e.m_ints[2] = IsPartsFlatStopped(p, *e.m_ints[1]) ? 1 : 0; }},
    PE_SUB_INT(145, Data(s) ? Data(s)->GetImageCount() : 0),
    PE_SUB(146, 3, 0, 1, 2, SetElementText(e, 0, NameAt(s, *e.m_ints[1], true))),
    PE_SUB(147, 2, 0, 2, 1, SetElementText(e, 1, s ? s->GetProxyData().GetImageCG(ElementText(e, 0)) : "")),
    PE_SUB(148, 2, 0, 1, 1, if (s) s->RemoveImageProxy(ElementText(e, 0))),
    PE_SUB(149, 2, 0, 0, 1, if (s) s->ResetImageProxies()),
    PE_SUB_INT(150, Data(s) ? Data(s)->GetSoundCount() : 0),
    PE_SUB(151, 3, 0, 1, 2, SetElementText(e, 0, NameAt(s, *e.m_ints[1], false))),
    PE_SUB(152, 3, 0, 1, 1, *e.m_ints[2] = s ? s->GetProxyData().GetSound(ElementText(e, 0)) : 0),
    PE_SUB(153, 2, 0, 1, 1,
           {
               if (View(s)) {
                   const std::string sound = ElementText(e, 0);
                   s->GetProxyData().RemoveSound(sound);
                   s->ApplySoundProxy(sound);
               }
           }),
    PE_SUB(154, 2, 0, 0, 1, if (s) s->ResetSoundProxies()),
    PE_SUB(155, 2, 1, 0, 1, if (s) s->SetSpeed(*e.m_floats[0])),
    PE_SUB(156, 2, 1, 0, 1, *e.m_floats[0] = s ? s->GetSpeed() : 1.0f),
    PE_SUB_INT(157, Data(s) ? Data(s)->GetFrameRate() : 0),
};

#undef PE_SUB
#undef PE_SUB_INT

const std::vector<SEngineOperationRow> kEngineOperations = {
    {314,
     [](const Args& a) {
         CGUIEngine* engine = GetEngine();
         a.SetResultBool(engine && engine->GetFlatEngine().ExistsFlat(a.Text(0)));
     }},
};

}  // namespace

std::string GetPartsFlatName(CGUIComponent* part, int state) {
    CGUIPartsView* view = PartsView(part, state);
    return view ? view->GetFlatName(state) : "";
}

bool IsPartsFlatStopped(CGUIComponent* part, int state) {
    CFlatView* view = View(Flat(part, state));
    return view && view->m_stopped;
}

int GetPartsFlatCurrentFrame(CGUIComponent* part, int state) {
    CFlatSprite* sprite = Flat(part, state);
    CFlatLayerView* root = Root(sprite);
    if (!root)
        return 0;
    // A far seek reads as its target (up to 2147483647); should the frame
    // move on before the update (operation 307), the sum stops at the
    // largest int instead of wrapping.
    const std::int64_t frame = std::int64_t{root->GetCurrentFrame()} + View(sprite)->m_seekCount;
    return static_cast<int>(
        std::clamp<std::int64_t>(frame, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int GetPartsFlatEndFrame(CGUIComponent* part, int state) {
    CFlatSprite* sprite = Flat(part, state);
    if (!View(sprite))
        return 0;
    CFlatLayerView* root = Root(sprite);
    return root && Data(sprite) ? root->GetEndFrame() : -1;
}

const std::vector<SPartOperationRow>& GetFlatOperations() {
    return kOperations;
}

const std::vector<SPartSubOperationRow>& GetFlatSubOperations() {
    return kSubOperations;
}

const std::vector<SEngineOperationRow>& GetFlatEngineOperations() {
    return kEngineOperations;
}

}  // namespace partsengine
