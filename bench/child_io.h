// A step measured in a child process of its own, for benchmarks of what a first open or a first save reads
// from a cold disk: a process keeps what it learned of a file, so every measurement needs a fresh one.
// Counters: the bytes the child asked for (`rchar` of /proc/self/io: every read call), those the disk
// delivered (`read_bytes`, the system's read-ahead included), and the time the disk's bytes alone take on a
// device read at 20 MB/s, as a USB stick is (derived, not measured).
#pragma once

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

namespace murtesk::bench {

// What one measured step took; seconds stay negative when it failed.
struct IoFigures {
    double seconds = -1;
    std::uint64_t rchar = 0;
    std::uint64_t readBytes = 0;
};

inline std::uint64_t IoCounter(const char* key) {
    std::ifstream in("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (in >> name >> value) {
        if (name == key) return value;
    }
    return 0;
}

// Times `step` (a callable answering whether it did its work) and counts the bytes it read.
template <class Step>
IoFigures MeasuredIo(Step&& step) {
    IoFigures figures;
    const std::uint64_t rchar = IoCounter("rchar:");
    const std::uint64_t readBytes = IoCounter("read_bytes:");
    const auto start = std::chrono::steady_clock::now();
    const bool done = step();
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.rchar = IoCounter("rchar:") - rchar;
    figures.readBytes = IoCounter("read_bytes:") - readBytes;
    if (!done) figures.seconds = -1;
    return figures;
}

// Every iteration: `before` in this process (false fails the benchmark), then `measure` (answering IoFigures)
// in a child forked for it, whose figures come back through a pipe. Sets the iteration's time and the counters
// read_calls_MB, disk_read_MB and `at20MBps` (seconds).
template <class Before, class Measure>
void MeasureInChildren(benchmark::State& state, Before&& before, Measure&& measure, const char* at20MBps) {
    IoFigures sum;
    for (auto _ : state) {
        int pipe[2];
        if (!before() || ::pipe(pipe) != 0) {
            state.SkipWithError("the step could not be prepared, or no pipe");
            break;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            const IoFigures figures = measure();
            const bool written = ::write(pipe[1], &figures, sizeof figures) == sizeof figures;
            _exit(written ? 0 : 1);
        }
        ::close(pipe[1]);
        IoFigures figures;
        const bool read = child > 0 && ::read(pipe[0], &figures, sizeof figures) == sizeof figures;
        ::close(pipe[0]);
        int status = 0;
        if (child > 0) ::waitpid(child, &status, 0);
        if (!read || figures.seconds < 0) {
            state.SkipWithError("the step in the child failed");
            break;
        }
        state.SetIterationTime(figures.seconds);
        sum.rchar += figures.rchar;
        sum.readBytes += figures.readBytes;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["read_calls_MB"] = static_cast<double>(sum.rchar) / n / 1e6;
    state.counters["disk_read_MB"] = static_cast<double>(sum.readBytes) / n / 1e6;
    state.counters[at20MBps] = static_cast<double>(sum.readBytes) / n / 20e6;
}

}  // namespace murtesk::bench
