/*
 * Test doubles that answer GUID lookups from lists the test fills, returning the stored raw
 * pointer without adding a reference or taking ownership, so registered objects must outlive their
 * use.
 */
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/contracts/guid.h"
#include "foundation/contracts/main_system_interfaces.h"

// A main system that hands out a settable millisecond clock and whatever
// interfaces a test registers, and the supplier over it.
namespace scenetest {

class FakeTimer : public ITimer {
public:
    std::uint32_t GetTime() override { return now; }
    // Stands still until a test writes it: going from 5000 to 5016 makes exactly 16 ms pass.
    std::uint32_t now = 5000;
};

class FakeMainSystem : public IMainSystem {
public:
    void* QueryInterface(const GUID& id) override {
        // The first match wins, so a later duplicate GUID is never reached.
        for (const auto& [key, value] : interfaces) {
            if (common::GUIDEquals(key, id))
                return value;
        }
        return nullptr;
    }
    std::vector<std::pair<GUID, void*>> interfaces;
};

class FakeSupplier : public IComponentSupplier {
public:
    int AddRef() override { return ++refs; }
    // Only counts; reaching zero deletes nothing, so a fake can live on the stack.
    int Release() override { return --refs; }
    IMainSystem* GetMainSystem() override { return system; }
    void* GetComponent(const GUID& id) override {
        for (const auto& [key, value] : components) {
            if (common::GUIDEquals(key, id))
                return value;
        }
        return nullptr;
    }
    IMainSystem* system = nullptr;
    std::vector<std::pair<GUID, void*>> components;
    // Starts at one, so balanced AddRef and Release calls bring it back to 1.
    int refs = 1;
};

}  // namespace scenetest
