// The engine library's thread locker: a recursive mutex of the framework
// core for code that must not run on two threads at once. Its user locks
// and unlocks the mutex directly; a thread that holds it may take it again.
//
//   static ZKR::ZKRThreadLocker g_lock(4000);
//   QonAutoLock hold(g_lock.Mutex());
#pragma once

#include "com/Types.h"
#include "qoncore/Lock.h"

namespace ZKR {

class ZKRThreadLocker {
public:
    // `spinCount`: how long a waiting thread would spin before it sleeps;
    // kept as given, the framework's mutex decides how it waits.
    explicit ZKRThreadLocker(ULONG spinCount) noexcept : m_spinCount(spinCount) {}
    ZKRThreadLocker(const ZKRThreadLocker&) = delete;
    ZKRThreadLocker& operator=(const ZKRThreadLocker&) = delete;

    QonCriticalSection& Mutex() noexcept { return m_mutex; }
    ULONG SpinCount() const noexcept { return m_spinCount; }

private:
    ULONG m_spinCount;
    QonCriticalSection m_mutex;
};

}  // namespace ZKR
