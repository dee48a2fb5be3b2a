#pragma once

#include <filesystem>
#include <string>

#include "foundation/app.h"
#include "fuzz/fuzz_support.h"
#include "testing/test_main_system.h"

// A main system whose game folder and save root are the scratch folder (its
// save folder "SaveData" inside), for the libraries that keep the game's data.
namespace fuzzsupport {

inline void RegisterKeptDataMainSystem() {
    static testsupport::CTestMainSystem system;
    system.m_gamePath = ScratchFolder() + "\\";
    system.m_saveRoot = ScratchFolder() + "\\";
    system.m_saveFolder = "SaveData";
    std::filesystem::create_directories(ScratchHostFolder() + "/SaveData");
    mainsystem::Create();
    mainsystem::Register(&system);
}

}  // namespace fuzzsupport
