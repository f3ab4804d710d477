/*
 * Recomputes band statistics and exposure levels on worker threads. BandRecalcQueue keeps a locked
 * deque of items and a pending count: Start pushes an item and wakes one worker, each worker runs
 * one band whole, stores its result under the lock and then lowers the count, and the owner's
 * waits and the destructor watch that count. ResetNewBands runs a whole span through one queue and
 * returns when its destructor has waited for all of them. GetLEBands hands each band to OnCores.
 */
#include "model/band_recalc.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

namespace murtesk {

BandRecalcQueue::BandRecalcQueue(unsigned threads, std::int32_t sliceLength) : sliceLength_(sliceLength) {
    // When hardware_concurrency reports 0, the max still gives one worker.
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    workers_.reserve(threads);
    try {
        for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // The bands go to the workers the system could start; with none, the queue cannot work.
        if (workers_.empty()) throw;
    }
}

BandRecalcQueue::~BandRecalcQueue() {
    {
        std::unique_lock lock(mutex_);
        // The workers keep taking items until the count falls to zero, so ending_ is set only
        // after every band handed in has finished.
        done_.wait(lock, [this] { return pending_ == 0; });
        ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void BandRecalcQueue::Start(BandRecalc& band) {
    // The folder is read here, on the owner's thread, so that workers never touch the shared
    // context.
    Item item{&band, band.LCalc->LxData.context().LCalcFolder()};
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(item));
        ++pending_;
    }
    wake_.notify_one();
}

std::size_t BandRecalcQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

bool BandRecalcQueue::WaitUntilAtMost(std::size_t pending, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, timeout, [&] { return pending_ <= pending; });
}

void BandRecalcQueue::Work() {
    for (;;) {
        Item item;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            // The queue is checked rather than ending_, so a worker leaves only once nothing is
            // queued.
            if (queue_.empty()) return;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        BandRecalc& band = *item.band;
        bool saved = false;
        int error = 0;
        try {
            // errno is cleared first, so a failure that sets no errno is reported as 0.
            errno = 0;
            saved = band.LCalc->ResetNewIn(item.lcalcFolder, *band.CalcScopes, *band.LevelData, band.SaveDir,
                                           sliceLength_);
            error = saved ? 0 : errno;
        } catch (...) {
            saved = false;  // out of memory in the pass: reported as a band not saved
        }
        {
            std::lock_guard lock(mutex_);
            // The results are stored under the lock before pending_ drops, so a waiter that sees
            // the lower count also sees Saved and Error.
            band.Saved = saved;
            band.Error = error;
            --pending_;
        }
        done_.notify_all();
    }
}

bool ResetNewBands(std::span<BandRecalc> bands, unsigned threads, std::int32_t sliceLength) {
    if (bands.empty()) return true;
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    // For example, 8 threads for 3 bands start 3 workers.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, bands.size()));
    {
        // The queue's destructor waits for every band before the scope ends, so the Saved flags
        // read below are final.
        BandRecalcQueue queue(threads, sliceLength);
        for (BandRecalc& band : bands) queue.Start(band);
    }
    return std::all_of(bands.begin(), bands.end(), [](const BandRecalc& b) { return b.Saved; });
}

void GetLEBands(std::span<BandLE> bands, unsigned threads, std::int32_t sliceLength) {
    OnCores(bands.size(), threads, [&](std::size_t i) {
        BandLE& band = bands[i];
        band.LCalc->getLEArea(*band.LevelData, band.S, band.E, band.SaveDir, band.LevelOutHz, sliceLength);
    });
}

}  // namespace murtesk
