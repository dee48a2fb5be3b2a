/*
 * Tests the engine that keeps an ordered list of models and updates them through library function
 * 0. The fixture creates an engine for each test, and its four fake models write to one log, so
 * the log shows which models were updated and in what order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "system_libraries/marmot/marmot_model_engine.h"

namespace {

// A model that records its updates in a shared log, answers as told and may
// act on the engine while it updates.
class CFakeModel : public IMarmotModel {
public:
    CFakeModel(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    ~CFakeModel() override = default;
    bool UpdateModels() override {
        // Logged before the callback and the answer, so a model that answers false still appears
        // in the log.
        m_log.push_back(m_name);
        if (m_during)
            m_during();
        return m_answer;
    }

    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_answer = true;
    std::function<void()> m_during;
};

int UpdateModels() {
    // Neither 0 nor 1, so a dispatch that leaves the result unwritten fails the comparisons.
    kolm3vm::HLLCell result = 0xDEAD;
    EXPECT_TRUE(marmot::HLLDispatch(0, nullptr, &result));
    return static_cast<int>(result);
}

class MarmotModelEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(marmot::Create());
        m_engine = marmot::GetEngine();
    }
    // Runs before the fixture's members are destroyed, so the engine goes before the fake models
    // it was given.
    void TearDown() override { marmot::Destroy(); }

    marmot::CMarmotModelEngine* m_engine = nullptr;
    std::vector<std::string> m_log;
    // Declared after m_log, which they hold by reference.
    CFakeModel m_a{"a", m_log}, m_b{"b", m_log}, m_c{"c", m_log}, m_d{"d", m_log};
};

TEST_F(MarmotModelEngine, RegisteringKeepsOneEntryAtTheEnd) {
    EXPECT_EQ(UpdateModels(), 1);  // an empty list
    EXPECT_TRUE(m_engine->Register(&m_a));
    EXPECT_TRUE(m_engine->Register(&m_b));
    // A second registration moves the model to the end: a, b, a leaves b, a.
    EXPECT_TRUE(m_engine->Register(&m_a));
    EXPECT_EQ(m_engine->Models(), (std::vector<IMarmotModel*>{&m_b, &m_a}));
    EXPECT_FALSE(m_engine->Unregister(&m_c));
    EXPECT_TRUE(m_engine->Unregister(&m_b));
    EXPECT_FALSE(m_engine->Unregister(&m_b));
    EXPECT_EQ(m_engine->Models(), (std::vector<IMarmotModel*>{&m_a}));

    kolm3vm::HLLCell result = 0;
    EXPECT_FALSE(marmot::HLLDispatch(1, nullptr, &result));
    // A new creation empties the list.
    ASSERT_TRUE(marmot::Create());
    // Asked for anew, because m_engine was taken before this second Create.
    EXPECT_TRUE(marmot::GetEngine()->Models().empty());
}

TEST_F(MarmotModelEngine, UpdatesInOrderAndStopsAtTheFirstFalse) {
    for (CFakeModel* model : {&m_a, &m_b, &m_c})
        m_engine->Register(model);
    EXPECT_EQ(UpdateModels(), 1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a", "b", "c"}));
    m_log.clear();
    // b is still updated and logged, but c is not reached and the result becomes 0.
    m_b.m_answer = false;
    EXPECT_EQ(UpdateModels(), 0);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(MarmotModelEngine, ModelsChangingTheListDuringARoundDoNotDisturbIt) {
    for (CFakeModel* model : {&m_a, &m_b, &m_c})
        m_engine->Register(model);
    // Traced on the list: a b c, then a b c d, then b c d, then c d b. The running round still
    // updates a, b and c, and d waits for the next one.
    m_a.m_during = [this] {
        m_engine->Register(&m_d);
        m_engine->Unregister(&m_a);
        m_engine->Register(&m_b);  // moves b behind d
    };
    EXPECT_EQ(UpdateModels(), 1);
    // The round walks the list as it began.
    EXPECT_EQ(m_log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(m_engine->Models(), (std::vector<IMarmotModel*>{&m_c, &m_d, &m_b}));
}

}  // namespace
