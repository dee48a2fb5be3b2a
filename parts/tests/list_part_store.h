#pragma once

// One controller's part list as an activity sees the controller stack, with
// engine numbers handed out from the engine's base.
#include <cstdint>

#include "parts/activities/activity_part_store.h"
#include "parts/part_tree/gui_component_list.h"

namespace partstest {

class CListStore : public partsengine::IActivityPartStore {
public:
    explicit CListStore(partsengine::CGUIComponentList& list) : m_list(list) {}
    bool Exists(std::int32_t number) override { return m_list.Exists(number); }
    partsengine::CGUIComponent* Get(std::int32_t number) override { return m_list.Get(number); }
    std::int32_t AllocateNumber() override { return m_next++; }
    void RemoveComponent(std::int32_t number) override { m_list.Remove(number); }

    partsengine::CGUIComponentList& m_list;
    std::int32_t m_next = 1000001000;
};

}  // namespace partstest
