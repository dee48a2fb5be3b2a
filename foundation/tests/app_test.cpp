/*
 * Tests the global registry that maps interface ids to pointers, and the CApp class on its own.
 * The registry is shared by the whole process, so the fixture destroys it after each test and a
 * test creates it before registering. Lookups must return the very pointer registered under the
 * exact id.
 */
#include <gtest/gtest.h>

#include "foundation/app.h"
#include "foundation/contracts/guid.h"
#include "foundation/contracts/main_system_interface.h"

namespace {

class FakeMainSystem : public IMainSystem {
public:
    void* QueryInterface(const GUID&) override { return this; }
};

// A main system whose IMainSystem part does not start at the object's address.
class OffsetBase {
public:
    // The virtual destructor and the int give this base a size above zero, so the IMainSystem part
    // that follows it in OffsetMainSystem gets a different address.
    virtual ~OffsetBase() = default;
    int m_padding = 0;
};
class OffsetMainSystem : public OffsetBase, public IMainSystem {
public:
    void* QueryInterface(const GUID&) override { return nullptr; }
};

}  // namespace

class ServiceRegistry : public ::testing::Test {
protected:
    void TearDown() override { mainsystem::Destroy(); }
};

TEST_F(ServiceRegistry, LookupNeedsARegistryAndARegistration) {
    FakeMainSystem system;
    // Starts from no registry, whatever ran earlier in the process.
    mainsystem::Destroy();
    EXPECT_EQ(mainsystem::GetMainSystem(), nullptr);
    EXPECT_FALSE(mainsystem::Register(&system));  // no registry yet

    ASSERT_TRUE(mainsystem::Create());
    EXPECT_EQ(mainsystem::GetMainSystem(), nullptr);
    ASSERT_TRUE(mainsystem::Register(&system));
    EXPECT_EQ(mainsystem::GetMainSystem(), &system);

    mainsystem::Destroy();
    EXPECT_EQ(mainsystem::GetMainSystem(), nullptr);
}

TEST_F(ServiceRegistry, CreateAgainDiscardsTheEntries) {
    FakeMainSystem system;
    ASSERT_TRUE(mainsystem::Create());
    ASSERT_TRUE(mainsystem::Register(&system));
    ASSERT_TRUE(mainsystem::Create());
    EXPECT_EQ(mainsystem::GetMainSystem(), nullptr);
}

TEST_F(ServiceRegistry, LaterRegistrationReplacesAndNearIdsStayApart) {
    FakeMainSystem first, second;
    OffsetMainSystem offset;
    ASSERT_TRUE(mainsystem::Create());
    ASSERT_TRUE(mainsystem::Register(&first));
    ASSERT_TRUE(mainsystem::Register(&second));
    EXPECT_EQ(mainsystem::GetMainSystem(), &second);
    // The pointer handed back is the IMainSystem part, not the object's start.
    ASSERT_TRUE(mainsystem::Register(&offset));
    EXPECT_EQ(mainsystem::GetMainSystem(), static_cast<IMainSystem*>(&offset));

    GUID neighbour = mainsystem::kIID_IMainSystem;
    neighbour.Data4[7] ^= 1;  // differs only in the last byte
    int other = 0;
    // A comparison that skipped the last byte would make this replace the main system with the
    // int.
    ASSERT_TRUE(mainsystem::Register(neighbour, &other));
    EXPECT_EQ(mainsystem::GetMainSystem(), static_cast<IMainSystem*>(&offset));

    mainsystem::CApp app;
    app.Register(neighbour, &other);
    EXPECT_EQ(app.Find(neighbour), &other);
    EXPECT_EQ(app.Find(mainsystem::kIID_IMainSystem), nullptr);
    // Find answers null both for an id stored with null and for an unknown id.
    app.Register(neighbour, nullptr);
    EXPECT_EQ(app.Find(neighbour), nullptr);
}
