#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace velloran::usbcal {

// The lock that serialises every operation of the library across the processes of one user
// login. Not reentrant: a holder that locks again waits for ever.
class ISyncObject {
public:
    virtual ~ISyncObject() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Lock, unless the calling thread's cancel check (WaitCancel.h) ends the wait first:
    // false then, and nothing is held. This default cannot be cancelled and waits as Lock.
    virtual bool LockUnlessCancelled() {
        Lock();
        return true;
    }
};

// An exclusive flock on a file in $XDG_RUNTIME_DIR (per user login; without it, a per-user
// file in the temporary folder), which the system releases when the holding process dies,
// behind a binary semaphore that serialises the threads of this process. When the file cannot
// be opened only the threads of this process are serialised.
class FileLock final : public ISyncObject {
public:
    explicit FileLock(const std::string& name = "CVexadrvrAppSemaphore");
    ~FileLock() override;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    void Lock() override;
    void Unlock() override;
    bool LockUnlessCancelled() override;
    bool crossProcess() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Where the lock file of `name` lives.
    static std::string pathFor(const std::string& name);

private:
    // One holder among this process's threads. Not std::binary_semaphore: g++ 12's can miss a
    // release and leave a waiter asleep for good (seen as a hung test under the sanitizer).
    class ThreadGate {
    public:
        void acquire() {
            std::unique_lock lock(mutex_);
            free_.wait(lock, [this] { return !taken_; });
            taken_ = true;
        }
        template <class Rep, class Period>
        bool try_acquire_for(const std::chrono::duration<Rep, Period>& wait) {
            std::unique_lock lock(mutex_);
            if (!free_.wait_for(lock, wait, [this] { return !taken_; }))
                return false;
            taken_ = true;
            return true;
        }
        void release() {
            {
                std::lock_guard lock(mutex_);
                taken_ = false;
            }
            free_.notify_one();
        }

    private:
        std::mutex mutex_;
        std::condition_variable free_;
        bool taken_ = false;
    };

    ThreadGate threads_;
    std::string path_;
    int fd_ = -1;
};

// Holds a lock for a scope, unless the calling thread's cancel check ended the wait for it.
class CancellableHold {
public:
    explicit CancellableHold(ISyncObject& lock) : lock_(lock), held_(lock.LockUnlessCancelled()) {}
    ~CancellableHold() {
        if (held_)
            lock_.Unlock();
    }
    CancellableHold(const CancellableHold&) = delete;
    CancellableHold& operator=(const CancellableHold&) = delete;
    bool held() const { return held_; }

private:
    ISyncObject& lock_;
    bool held_;
};

// Holds a lock for a scope.
class Hold {
public:
    explicit Hold(ISyncObject& lock) : lock_(lock) { lock_.Lock(); }
    ~Hold() { lock_.Unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    ISyncObject& lock_;
};

} // namespace velloran::usbcal
