#pragma once

// Many inputs in one run: each input's work runs on a small pool of threads, and its line is
// printed in input order as soon as every line before it is out. At most a few inputs per thread
// are taken ahead of the printing, so memory stays bounded however many inputs there are.

#include <functional>
#include <optional>
#include <string>

namespace cuvo::apps::Batch {

// One input and the work that turns it into its output line (with its "\n"). The work runs on a
// worker thread; what it throws becomes the input's error line.
struct Job {
    std::string input;
    std::function<std::string()> work;
};

struct Options {
    unsigned workers = 0;  // 0: one per core, at most maximumWorkers
    std::size_t ahead = 4; // inputs taken per worker beyond the next one to be printed
};

inline constexpr unsigned maximumWorkers = 4;

// Runs the jobs that `next` gives until it gives none, printing each job's line, or
// {"input": …, "error": …} for a job that failed, on standard output in the order `next` gave
// them. `next` is called on the worker threads, one call at a time. Gives whether every job
// succeeded; rethrows what `next` threw once the jobs taken before have been printed.
bool run(const std::function<std::optional<Job>()>& next, const Options& options = {});

} // namespace cuvo::apps::Batch
