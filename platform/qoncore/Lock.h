// Mutexes and critical sections of the framework.
#pragma once

#include <mutex>

// A recursive critical section.
class QonCriticalSection {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    // BasicLockable, for std::lock_guard and std::scoped_lock.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a critical section for its scope.
class QonAutoLock {
public:
    explicit QonAutoLock(QonCriticalSection& section) : m_section(section) { m_section.Lock(); }
    ~QonAutoLock() { m_section.Unlock(); }
    QonAutoLock(const QonAutoLock&) = delete;
    QonAutoLock& operator=(const QonAutoLock&) = delete;

private:
    QonCriticalSection& m_section;
};
