#pragma once
// The ordered worker pipeline of the zip and unzip jobs: items enter in plan order, the heavy part of
// small items runs on worker threads in batches, and every item comes out again in plan order on the
// thread that called Run, which is the only thread that calls back into the engine.
//
// Contract of Run(produce, finish):
// - produce(feed) and finish(turn) are called only on the thread that called Run, never at once.
//   produce is called while the pipeline has room (always when it is empty) and adds at most one item:
//   Inline (finished on the calling thread only) or InOpenBatch (its heavy part is a slot of the open
//   batch). It returns More (call again), Wait (call again only once every added item is finished, so
//   that it may call back in plan order; Feed::Alone() then says so) or End (no more items).
// - work(batch) runs on a worker thread, once per batch, after the batch was closed: by Feed::Close,
//   Feed::Start, or by the pipeline before anything waits. The producer fills only the open batch;
//   after closing it nobody but the worker touches it until its work returned.
// - finish(turn) is called once per item, in the order the items were added, after the work of its
//   batch returned; the batch and slot are readable then and stay alive until finish returns.
// - Failure: an exception thrown by work is thrown again out of Run, on the calling thread, at the turn
//   of the first item of that batch; every earlier item was finished. An exception from produce or
//   finish leaves Run at once. Either way no callback follows.
// - Stop (a cancel, a fatal error): finish returns false. Run then returns false at once: no further
//   produce or finish call, batches not yet started are dropped, running ones are waited for.
// Run returns only when no worker runs any more, so work may use what the caller owns.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/zipshared/zip_worker_pool.h"

namespace vpk::zip {

struct PipelineLimits {
    std::size_t maxItems = 4096;  // added but not finished
    // Batches closed but with items not finished; 0: four per worker thread, plus two.
    std::size_t maxBatches = 0;
    std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max();  // the bytes items declared
    unsigned threads = 0;                                                // 0: one per processor
};

template <class Item, class Batch>
class OrderedPipeline {
    struct Flight;

  public:
    enum class Next { More, Wait, End };

    struct Turn {
        Item& item;
        Batch* batch;      // nullptr for an inline item
        std::size_t slot;  // the item's slot in batch
    };

    // The producer's view: adds the next item and fills the open batch.
    class Feed {
      public:
        // Nothing added is unfinished: an item may call back now.
        bool Alone() const { return pipe_.queue_.empty(); }
        // The batch being filled; nullptr when none is open.
        Batch* Open() { return pipe_.open_.get(); }
        // Closes the open batch (if any) and opens an empty one.
        Batch& Start() {
            pipe_.Close();
            pipe_.open_ = std::make_shared<Batch>();
            pipe_.openFlight_ = std::make_shared<Flight>();
            return *pipe_.open_;
        }
        // Hands the open batch to the workers.
        void Close() { pipe_.Close(); }
        void Inline(Item item, std::uint64_t bytes = 0) { pipe_.Add(std::move(item), bytes, false, 0); }
        // The item's heavy part is slot `slot` of the open batch (which must be open).
        void InOpenBatch(Item item, std::size_t slot, std::uint64_t bytes = 0) {
            if (!pipe_.open_) throw std::logic_error("no open batch");
            pipe_.Add(std::move(item), bytes, true, slot);
        }

      private:
        friend class OrderedPipeline;
        explicit Feed(OrderedPipeline& pipe) : pipe_(pipe) {}
        OrderedPipeline& pipe_;
    };

    OrderedPipeline(PipelineLimits limits, std::function<void(Batch&)> work)
        : limits_(limits), work_(std::move(work)), pool_(std::in_place, limits.threads) {
        if (limits_.maxBatches == 0) limits_.maxBatches = 4u * pool_->Size() + 2;
    }
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;
    ~OrderedPipeline() { pool_.reset(); }

    // The workers, for work an inline item hands out itself while it is finished.
    WorkerPool& Pool() { return *pool_; }

    // True when every item was finished; false when finish stopped the run.
    // Runs once.
    bool Run(const std::function<Next(Feed&)>& produce, const std::function<bool(Turn&)>& finish) {
        try {
            if (RunItems(produce, finish)) return true;
        } catch (...) {
            Abandon();
            throw;
        }
        Abandon();
        return false;
    }

  private:
    bool RunItems(const std::function<Next(Feed&)>& produce, const std::function<bool(Turn&)>& finish) {
        Feed feed(*this);
        bool ended = false;
        bool waiting = false;
        for (;;) {
            // Fill while there is room; a waiting producer only once the pipeline is empty.
            while (!ended && (!waiting || queue_.empty()) && HasRoom()) {
                waiting = false;
                const Next next = produce(feed);
                if (next == Next::End) ended = true;
                if (next == Next::Wait) {
                    if (queue_.empty()) throw std::logic_error("the producer waits for an empty pipeline");
                    waiting = true;
                }
            }
            // Every batch a queued item belongs to is on its way before anything waits for it.
            Close();
            if (queue_.empty()) {
                if (ended) return true;
                continue;
            }
            Queued queued = std::move(queue_.front());
            queue_.pop_front();
            bytes_ -= queued.bytes;
            if (queued.flight) {
                queued.flight->done.get();  // throws what work threw
                if (--queued.flight->itemsLeft == 0) --batchesInFlight_;
            }
            Turn turn{queued.item, queued.batch.get(), queued.slot};
            if (!finish(turn)) return false;
        }
    }

    // Kept by the items, never by the task: the task's shared state holding the batch's future would
    // otherwise keep itself alive.
    struct Flight {
        std::shared_future<void> done;
        std::size_t itemsLeft = 0;
    };
    struct Queued {
        Item item;
        std::shared_ptr<Batch> batch;
        std::shared_ptr<Flight> flight;
        std::size_t slot = 0;
        std::uint64_t bytes = 0;
    };

    bool HasRoom() const {
        return queue_.empty() || (queue_.size() < limits_.maxItems && batchesInFlight_ < limits_.maxBatches &&
                                  bytes_ < limits_.maxBytes);
    }

    void Add(Item item, std::uint64_t bytes, bool inBatch, std::size_t slot) {
        Queued queued{std::move(item), nullptr, nullptr, slot, bytes};
        if (inBatch) {
            queued.batch = open_;
            queued.flight = openFlight_;
            ++openFlight_->itemsLeft;
        }
        bytes_ += bytes;
        queue_.push_back(std::move(queued));
    }

    void Close() {
        if (!open_) return;
        std::shared_ptr<Batch> batch = std::move(open_);
        std::shared_ptr<Flight> flight = std::move(openFlight_);
        open_.reset();
        openFlight_.reset();
        if (flight->itemsLeft == 0) return;  // nothing of it was queued
        flight->done = pool_->Submit([batch, work = &work_] { (*work)(*batch); }).share();
        ++batchesInFlight_;
    }

    // Drops what no one waits for any more; returns once no worker runs.
    void Abandon() {
        open_.reset();
        openFlight_.reset();
        pool_.reset();
        queue_.clear();
    }

    PipelineLimits limits_;
    std::function<void(Batch&)> work_;
    std::deque<Queued> queue_;
    std::shared_ptr<Batch> open_;
    std::shared_ptr<Flight> openFlight_;
    std::size_t batchesInFlight_ = 0;
    std::uint64_t bytes_ = 0;
    std::optional<WorkerPool> pool_;
};

}  // namespace vpk::zip
