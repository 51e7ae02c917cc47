#include "framework/core/HeapPages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_PAGES_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_PAGES_OWN_ALLOCATOR 1
#endif
#endif

namespace {

// The process's resident memory in bytes (0 where the system does not say).
double resident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) * 1024;
    }
    return 0;
}

// Worker threads that each write many small blocks and free all but one in sixteen: the
// blocks kept stand between the freed ones, so no arena can give its room back from its end.
TEST(HeapPages, FreedRoomOfWorkerArenasIsGivenBack)
{
#if defined(HEAP_PAGES_OWN_ALLOCATOR) || !defined(__GLIBC__)
    GTEST_SKIP() << "the blocks do not come from the C library's heap in this build";
#endif
    if (resident() == 0)
        GTEST_SKIP() << "no resident memory figure on this system";
    constexpr int kThreads = 4;
    constexpr int kBlocks = 8000;
    constexpr std::size_t kBlock = 4000;
    std::vector<std::vector<void *>> kept(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&kept, t] {
            std::vector<void *> blocks(kBlocks);
            for (void *&b : blocks) {
                b = std::malloc(kBlock);
                std::memset(b, 1, kBlock);
            }
            for (int i = 0; i < kBlocks; ++i) {
                if (i % 16 == 0)
                    kept[size_t(t)].push_back(blocks[size_t(i)]);
                else
                    std::free(blocks[size_t(i)]);
            }
        });
    }
    for (std::thread &w : workers)
        w.join();
    const double freed = double(kThreads) * kBlocks * kBlock * 15 / 16;
    const double before = resident();
    fw::releaseFreeHeap();
    const double after = resident();
    EXPECT_LT(after, before - freed / 2) << "before " << before << ", after " << after;
    for (auto &blocks : kept) {
        for (void *b : blocks) {
            EXPECT_EQ(static_cast<unsigned char *>(b)[kBlock - 1], 1);
            std::free(b);
        }
    }
}

} // namespace
