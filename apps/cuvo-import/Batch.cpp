#include "Batch.h"

#include "Output.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace cuvo::apps::Batch {

namespace {

struct Outcome {
    std::string line;
    bool failed = false;
};

Outcome outcomeOf(const Job& job) {
    try {
        return {job.work(), false};
    } catch (const std::exception& error) {
        return {Output::failureLine(job.input, error), true};
    } catch (...) {
        return {Output::failureLine(job.input, std::runtime_error("unknown error")), true};
    }
}

unsigned workerCount(const Options& options) {
    if (options.workers > 0)
        return options.workers;
    return std::clamp(std::thread::hardware_concurrency(), 1u, maximumWorkers);
}

// The state the workers and the printing thread share.
class Pool {
public:
    Pool(const std::function<std::optional<Job>()>& next, std::size_t window)
        : next_(next), window_(window) {}

    // A worker: takes the next input while the window has room, works on it, hands in its line.
    void work() {
        for (;;) {
            std::optional<std::pair<std::size_t, Job>> taken = take();
            if (!taken)
                return;
            Outcome outcome = outcomeOf(taken->second);
            {
                std::lock_guard lock(mutex_);
                done_.emplace(taken->first, std::move(outcome));
            }
            changed_.notify_all();
        }
    }

    // Prints the lines in input order until every input taken has been printed.
    bool print() {
        bool allSucceeded = true;
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return done_.contains(printed_) || allPrinted(); });
            auto found = done_.find(printed_);
            if (found == done_.end())
                break;
            Outcome outcome = std::move(found->second);
            done_.erase(found);
            lock.unlock();
            Output::write(outcome.line);
            allSucceeded = allSucceeded && !outcome.failed;
            lock.lock();
            ++printed_;
            changed_.notify_all();
        }
        if (inputError_)
            std::rethrow_exception(inputError_);
        return allSucceeded;
    }

private:
    bool allPrinted() const { return ended_ && printed_ == taken_; }

    std::optional<std::pair<std::size_t, Job>> take() {
        // One worker at a time reads the inputs, so that they are numbered in order.
        std::lock_guard reading(inputMutex_);
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return ended_ || taken_ < printed_ + window_; });
            if (ended_)
                return std::nullopt;
        }
        std::optional<Job> job;
        std::exception_ptr error;
        try {
            job = next_();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        if (!job) {
            ended_ = true;
            inputError_ = error;
            changed_.notify_all();
            return std::nullopt;
        }
        return std::pair{taken_++, std::move(*job)};
    }

    const std::function<std::optional<Job>()>& next_;
    const std::size_t window_;
    std::mutex inputMutex_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t taken_ = 0;   // inputs numbered so far
    std::size_t printed_ = 0; // lines printed so far
    bool ended_ = false;      // no input is left, or reading them failed
    std::exception_ptr inputError_;
    std::map<std::size_t, Outcome> done_; // lines waiting for the lines before them
};

} // namespace

bool run(const std::function<std::optional<Job>()>& next, const Options& options) {
    const unsigned workers = workerCount(options);
    Pool pool(next, workers * std::max<std::size_t>(options.ahead, 1));
    bool allSucceeded = false;
    {
        std::vector<std::jthread> threads;
        for (unsigned i = 0; i < workers; ++i)
            threads.emplace_back([&pool] { pool.work(); });
        allSucceeded = pool.print();
    } // the workers have ended with the inputs
    return allSucceeded;
}

} // namespace cuvo::apps::Batch
