/*
 * Checks named shared memory blocks by opening one name through several objects, and looks at the
 * underlying POSIX object directly for its mode and existence. Names carry the process id, so test
 * runs at the same time do not meet. The last test checks that a message to a window outside the
 * process fails when nobody listens.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/system/outside_window.h"
#include "platform/system/shared_memory.h"

using platform::system::CSharedMemory;
using platform::system::SharedMemoryHostName;

namespace {

// A block name no other test run uses at the same time.
std::string TestName(const char* what) {
    return std::string("VeltoRunTest") + what + std::to_string(getpid());
}

bool Exists(const std::string& name) {
    const int fd = shm_open(SharedMemoryHostName(name).c_str(), O_RDONLY, 0);
    if (fd >= 0)
        close(fd);
    // 0 is a valid descriptor, so only negative values mean the name is missing.
    return fd >= 0;
}

}  // namespace

TEST(SharedMemory, TwoObjectsOfOneNameShareMemoryPrivateToTheUser) {
    const std::string name = TestName("Share");
    CSharedMemory a;
    ASSERT_TRUE(a.Create(name, 64));
    EXPECT_EQ(a.Size(), 64u);
    CSharedMemory b;
    ASSERT_TRUE(b.Create(name, 16));  // opens the existing block as it is
    EXPECT_EQ(b.Size(), 64u);
    // Six bytes: the five letters and the terminating zero that the comparison through b relies
    // on.
    std::memcpy(a.Data(), "hello", 6);
    EXPECT_STREQ(static_cast<const char*>(b.Data()), "hello");

    struct stat info {};
    const int fd = shm_open(SharedMemoryHostName(name).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fstat(fd, &info), 0);
    close(fd);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(SharedMemoryHostName(name), "/" + name + "." + std::to_string(geteuid()));

    // The creator removes the name; the other view stays usable.
    a.Close();
    EXPECT_FALSE(Exists(name));
    EXPECT_STREQ(static_cast<const char*>(b.Data()), "hello");
}

TEST(SharedMemory, SmallerExistingBlockGrowsAndEarlierViewStaysValid) {
    const std::string name = TestName("Grow");
    CSharedMemory small;
    ASSERT_TRUE(small.Create(name, 4));
    CSharedMemory large;
    ASSERT_TRUE(large.Create(name, 4096));
    ASSERT_EQ(large.Size(), 4096u);
    std::memset(large.Data(), 'z', 4096);
    // Index 3 is the last byte of the 4-byte view, which must see what was written through the
    // larger one.
    EXPECT_EQ(static_cast<const char*>(small.Data())[3], 'z');
}

TEST(SharedMemory, RefusesBlocksOthersMayReadAndBadRequests) {
    const std::string name = TestName("Open");
    const int fd = shm_open(SharedMemoryHostName(name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // Set explicitly, because the umask could strip the read bits from a mode given to shm_open.
    ASSERT_EQ(fchmod(fd, 0644), 0);
    close(fd);
    CSharedMemory block;
    EXPECT_FALSE(block.Create(name, 16));
    // The test made this block by hand, so it also has to remove the name.
    shm_unlink(SharedMemoryHostName(name).c_str());

    EXPECT_FALSE(block.Create(TestName("Zero"), 0));
    EXPECT_FALSE(block.Create("a/b", 16));
    // After three refusals in a row the object still holds no memory.
    EXPECT_EQ(block.Data(), nullptr);
}

TEST(OutsideWindow, NoListenerMeansNoDelivery) {
    EXPECT_FALSE(platform::system::SendOutsideWindowMessage(0x7FFF0000u + getpid(), 0x0400, 0, 0));
    EXPECT_FALSE(platform::system::SendOutsideWindowMessage(platform::kNoWindow, 0x0400, 0, 0));
}
