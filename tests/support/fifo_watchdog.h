#pragma once
// A FIFO for tests of code that must never block on one. When the code under test is still in an
// open() of the FIFO after a few seconds, the watchdog opens the other ends so that it returns,
// and remembers that it had to: the test fails instead of hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace test_support {

class FifoWatchdog {
  public:
    explicit FifoWatchdog(std::string path, std::chrono::milliseconds patience = std::chrono::seconds(3))
        : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        thread_ = std::thread([this, patience] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (cv_.wait_for(lock, patience, [this] { return done_; })) return;
            while (!done_) {
                fired_ = true;
                int r = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
                int w = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (w >= 0) ::close(w);
                if (r >= 0) ::close(r);
                cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
            }
        });
    }
    ~FifoWatchdog() {
        stop();
        ::unlink(path_.c_str());
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool made() const { return made_; }
    // Ends the watch; true when the code under test had been stuck in the FIFO.
    bool stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
        return fired_;
    }

  private:
    std::string path_;
    bool made_ = false;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace test_support
