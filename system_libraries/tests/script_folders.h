#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/app.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"

namespace systemlibrariestest {

// A temporary tree with a game folder and a save root that the main system
// names, for the libraries that confine script paths to them.
class ScriptFolders : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.Ok());
        ASSERT_TRUE(m_root.Write("game/.keep", "") && m_root.Write("save/.keep", ""));
        m_system.m_gamePath = m_root.System("game\\");
        m_system.m_saveRoot = m_root.System("save\\");
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(&m_system));
    }
    void TearDown() override { mainsystem::Destroy(); }

    // System paths below the game folder, the save root and the tree's root.
    std::string Game(const std::string& name) const { return m_root.System("game\\" + name); }
    std::string Save(const std::string& name) const { return m_root.System("save\\" + name); }
    std::string Outside(const std::string& name) const { return m_root.System(name); }

    testsupport::TempFolder m_root;
    testsupport::CTestMainSystem m_system;
};

}  // namespace systemlibrariestest
