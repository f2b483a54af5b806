// The engine library's thread locker: a recursive mutex shared by threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/thread/ZKRThreadLocker.h"

namespace {

TEST(ZKRThreadLockerTest, OneThreadMayLockTwice) {
    ZKR::ZKRThreadLocker locker(4000);
    EXPECT_EQ(locker.SpinCount(), 4000u);
    QonCriticalSection& mutex = locker.Mutex();
    mutex.Lock();
    // Fatal on failure, because the two Unlock calls below pair with Lock and this TryLock;
    // QonAutoLock undoes the third lock at its brace.
    ASSERT_TRUE(mutex.TryLock()) << "the holder takes it again";
    { QonAutoLock third(mutex); }
    mutex.Unlock();
    mutex.Unlock();
}

TEST(ZKRThreadLockerTest, AnotherThreadWaitsUntilEveryLockIsUndone) {
    ZKR::ZKRThreadLocker locker(4000);
    locker.Mutex().Lock();
    locker.Mutex().Lock();
    std::atomic<int> taken{0};
    // A new thread must do the trying, since the holder's own TryLock would succeed. It releases
    // what it takes, and the join ensures `taken` is final before it is compared.
    auto tryFromOtherThread = [&] {
        std::thread other([&] {
            if (locker.Mutex().TryLock()) {
                ++taken;
                locker.Mutex().Unlock();
            }
        });
        other.join();
    };
    tryFromOtherThread();
    EXPECT_EQ(taken, 0) << "held twice";
    locker.Mutex().Unlock();
    tryFromOtherThread();
    EXPECT_EQ(taken, 0) << "still held once";
    locker.Mutex().Unlock();
    tryFromOtherThread();
    EXPECT_EQ(taken, 1) << "free";
}

}  // namespace
