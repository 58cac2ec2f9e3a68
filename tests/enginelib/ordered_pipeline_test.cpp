// The ordered worker pipeline of the zip and unzip jobs: items come out in the order they went in, on
// the calling thread, whatever order the workers finish in; limits hold; a failure or a stop ends the
// run with no callback after it and no worker left running.
#include "engine/zipshared/ordered_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vpk::zip {
namespace {

struct Batch {
    std::vector<int> in;
    std::vector<int> out;  // in[i] * 10, written by the worker
    std::thread::id worker;
    int runs = 0;
};

using Pipeline = OrderedPipeline<int, Batch>;

// Feeds items 0..count-1: every 7th inline, the others in batches closed after 5 items.
struct Producer {
    int count = 0;
    int next = 0;
    Pipeline::Next operator()(Pipeline::Feed& feed) {
        if (next == count) return Pipeline::Next::End;
        const int item = next++;
        if (item % 7 == 0) {
            feed.Inline(item);
            return Pipeline::Next::More;
        }
        Batch& batch = feed.Open() ? *feed.Open() : feed.Start();
        batch.in.push_back(item);
        feed.InOpenBatch(item, batch.in.size() - 1, 100);
        if (batch.in.size() == 5) feed.Close();
        return Pipeline::Next::More;
    }
};

// Uneven work, so that later batches often finish before earlier ones.
void Work(Batch& batch) {
    batch.worker = std::this_thread::get_id();
    ++batch.runs;
    std::this_thread::sleep_for(std::chrono::microseconds((batch.in.front() * 7919) % 900));
    for (int v : batch.in) batch.out.push_back(v * 10);
}

TEST(OrderedPipelineTest, ItemsComeOutInOrderOnTheCallingThreadAfterTheirBatch) {
    const auto caller = std::this_thread::get_id();
    Pipeline pipe(PipelineLimits{.threads = 3}, Work);
    Producer producer{300};
    std::vector<int> order;
    std::set<int> batches;  // by their first item
    bool allOnCaller = true;
    const bool completed = pipe.Run(
        [&](Pipeline::Feed& feed) {
            allOnCaller = allOnCaller && std::this_thread::get_id() == caller;
            return producer(feed);
        },
        [&](Pipeline::Turn& turn) {
            allOnCaller = allOnCaller && std::this_thread::get_id() == caller;
            order.push_back(turn.item);
            if (turn.item % 7 == 0) {
                EXPECT_EQ(turn.batch, nullptr) << turn.item;
            } else {
                EXPECT_NE(turn.batch, nullptr) << turn.item;
                if (turn.batch == nullptr) return false;
                // The batch's work is complete by the item's turn, done once, on a worker.
                EXPECT_EQ(turn.batch->runs, 1);
                EXPECT_NE(turn.batch->worker, caller);
                EXPECT_EQ(turn.batch->out.size(), turn.batch->in.size());
                EXPECT_EQ(turn.batch->out[turn.slot], turn.item * 10);
                batches.insert(turn.batch->in.front());
            }
            return true;
        });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(allOnCaller);
    std::vector<int> expected(300);
    for (int i = 0; i < 300; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
    EXPECT_GE(batches.size(), 52u);  // 257 batched items, at most 5 a batch
}

TEST(OrderedPipelineTest, LimitsBoundWhatIsAddedButNotFinished) {
    struct Case {
        const char* what;
        PipelineLimits limits;
        int maxItems;  // most items added and not finished that the limit allows
    };
    const Case cases[] = {
        {"items", {.maxItems = 3}, 3},
        // Two closed batches, then the open one closed before waiting, and the inline items among them.
        {"batches", {.maxBatches = 2}, 3 * 5 + 3},
        {"bytes", {.maxBytes = 250}, 3 + 2},  // 100 bytes per batched item; inline ones declare none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pipeline pipe(c.limits, Work);
        Producer producer{200};
        int added = 0;
        int finished = 0;
        int most = 0;
        pipe.Run(
            [&](Pipeline::Feed& feed) {
                const auto next = producer(feed);
                if (next != Pipeline::Next::End) most = std::max(most, ++added - finished);
                return next;
            },
            [&](Pipeline::Turn&) {
                ++finished;
                return true;
            });
        EXPECT_EQ(finished, 200);
        EXPECT_LE(most, c.maxItems);
        EXPECT_GE(most, 2);
    }
}

TEST(OrderedPipelineTest, AWaitingProducerIsCalledAgainOnlyOnceEverythingIsFinished) {
    Pipeline pipe(PipelineLimits{}, Work);
    Producer producer{60};
    int added = 0;
    int finished = 0;
    std::vector<int> finishedWhenResumed;
    pipe.Run(
        [&](Pipeline::Feed& feed) {
            // Items 20 and 40 need a callback of their own: wait until nothing else is unfinished.
            if ((producer.next == 20 || producer.next == 40) && !feed.Alone()) return Pipeline::Next::Wait;
            if (producer.next == 20 || producer.next == 40) finishedWhenResumed.push_back(finished);
            const auto next = producer(feed);
            if (next != Pipeline::Next::End) ++added;
            return next;
        },
        [&](Pipeline::Turn&) {
            ++finished;
            return true;
        });
    EXPECT_EQ(finished, 60);
    EXPECT_EQ(finishedWhenResumed, (std::vector<int>{20, 40}));
}

// A failure in a worker, a throwing finish and a stop: the run ends at that item, nothing is called
// after it, and no worker runs once Run has returned.
TEST(OrderedPipelineTest, AFailureOrAStopEndsTheRunAtThatItem) {
    enum class End { WorkThrows, FinishThrows, FinishStops };
    const std::pair<const char*, End> cases[] = {
        {"work throws", End::WorkThrows},
        {"finish throws", End::FinishThrows},
        {"finish stops", End::FinishStops},
    };
    for (const auto& [what, end] : cases) {
        SCOPED_TRACE(what);
        std::atomic<bool> returned{false};
        std::atomic<int> workAfterReturn{0};
        std::atomic<int> failingBatchStart{-1};
        auto work = [&](Batch& batch) {
            if (returned) ++workAfterReturn;
            if (end == End::WorkThrows && std::find(batch.in.begin(), batch.in.end(), 23) != batch.in.end()) {
                failingBatchStart = batch.in.front();
                throw std::runtime_error("unreadable");
            }
            Work(batch);
        };
        int producedAfterEnd = 0;
        std::vector<int> order;
        bool ended = false;
        bool threw = false;
        {
            Pipeline pipe(PipelineLimits{.threads = 2}, work);
            Producer producer{400};
            try {
                const bool completed = pipe.Run(
                    [&](Pipeline::Feed& feed) {
                        if (ended) ++producedAfterEnd;
                        return producer(feed);
                    },
                    [&](Pipeline::Turn& turn) {
                        EXPECT_FALSE(ended) << "called after the end, with " << turn.item;
                        order.push_back(turn.item);
                        if (turn.item != 23) return true;
                        ended = true;
                        if (end == End::FinishThrows) throw std::runtime_error("disk full");
                        return end != End::FinishStops;
                    });
                EXPECT_FALSE(completed);
            } catch (const std::runtime_error& e) {
                threw = true;
                EXPECT_STREQ(e.what(), end == End::WorkThrows ? "unreadable" : "disk full");
            }
            returned = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(threw, end != End::FinishStops);
        // A worker's failure surfaces at the first item of its batch; everything before was finished.
        const int lastFinished = end == End::WorkThrows ? failingBatchStart - 1 : 23;
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.back(), lastFinished);
        EXPECT_EQ(order.size(), static_cast<std::size_t>(lastFinished + 1));
        EXPECT_EQ(producedAfterEnd, 0);
        EXPECT_EQ(workAfterReturn, 0);
    }
}

}  // namespace
}  // namespace vpk::zip
