#pragma once

// The host's UI thread and audio thread. The UI thread runs what the test
// hands it (the user's actions: inserting the plug-in, loading a preset,
// moving a control, saving, reopening) and, between them, the periodic work
// of Ardour's GUI: every 100 ms it flushes the marked values into the
// controller (update_contoller_param) and reads every port back
// (get_parameter). A user's action comes at any moment between two such
// ticks; the tests put each right after a tick, the moment that leaves the
// plug-in longest before the host's GUI catches up with it. The audio
// thread calls process() with a block of 256 at 48 kHz every 5.3 ms of real
// time while an instance is active; a test can have the next block start at
// once (after a preset load: the moment that gives the plug-in's own message
// thread the least time to answer the load before the processor runs).
//
// Every wait is bounded: a test waits for a number of blocks or of UI ticks
// to have passed, never for a fixed time, and gives up after two seconds.

#include "ArdourHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace hostorder
{
using Clock = std::chrono::steady_clock;
inline constexpr auto kMaxWait = std::chrono::seconds (2);

class UiThread
{
public:
    explicit UiThread (std::chrono::milliseconds tickInterval = std::chrono::milliseconds (100)) : interval (tickInterval)
    {
        thread = std::thread ([this] {
            pthread_setname_np (pthread_self(), "host UI");
            run();
        });
    }

    ~UiThread()
    {
        {
            const std::lock_guard<std::mutex> guard { lock };
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }

    /** The periodic GUI work, run on the UI thread on every tick (none: nothing). */
    void setTick (std::function<void()> work)
    {
        call ([this, w = std::move (work)]() mutable { tick = std::move (w); });
    }

    /** Runs f on the UI thread and returns its result. A call that takes
        longer than kMaxWait ends the test process with a message (it cannot
        be left behind: it refers to the caller's data). */
    template <typename F>
    auto call (F&& f) -> decltype (f())
    {
        return post (std::forward<F> (f), false);
    }

    /** As call(), but f runs right after the next periodic tick (a user's
        action just after the GUI refreshed). */
    template <typename F>
    auto callAfterTick (F&& f) -> decltype (f())
    {
        return post (std::forward<F> (f), true);
    }

    /** The number of periodic ticks run so far. */
    int ticks() const
    {
        const std::lock_guard<std::mutex> guard { lock };
        return tickCount;
    }

    /** Waits until n more ticks have run; false (and a failure) after kMaxWait. */
    bool waitTicks (int n)
    {
        std::unique_lock<std::mutex> guard { lock };
        const auto target = tickCount + n;
        if (ticked.wait_until (guard, Clock::now() + kMaxWait, [&] { return tickCount >= target; }))
            return true;
        ADD_FAILURE() << "the host's UI thread ran " << (tickCount - target + n) << " of " << n << " ticks in " << kMaxWait.count() << " s";
        return false;
    }

private:
    template <typename F>
    auto post (F&& f, bool afterTick) -> decltype (f())
    {
        using R = decltype (f());
        std::packaged_task<R()> task (std::forward<F> (f));
        auto result = task.get_future();
        {
            const std::lock_guard<std::mutex> guard { lock };
            (afterTick ? tasksAfterTick : tasks).emplace_back ([&task] { task(); });
        }
        wake.notify_all();
        if (result.wait_for (kMaxWait) != std::future_status::ready)
        {
            std::fprintf (stderr, "a call on the host's UI thread took longer than %d s\n", (int) kMaxWait.count());
            std::abort();
        }
        return result.get();
    }

    void run()
    {
        auto nextTick = Clock::now() + interval;
        std::unique_lock<std::mutex> guard { lock };
        while (! quit)
        {
            if (! tasks.empty())
            {
                auto task = std::move (tasks.front());
                tasks.pop_front();
                guard.unlock();
                task();
                guard.lock();
                continue;
            }
            if (Clock::now() >= nextTick)
            {
                auto work = tick;
                guard.unlock();
                if (work)
                    work();
                guard.lock();
                ++tickCount;
                ticked.notify_all();
                nextTick += interval;
                if (nextTick < Clock::now())
                    nextTick = Clock::now() + interval;
                // The actions that wait for a tick join the queue now, in
                // front of anything posted since.
                while (! tasksAfterTick.empty())
                {
                    tasks.push_front (std::move (tasksAfterTick.back()));
                    tasksAfterTick.pop_back();
                }
                continue;
            }
            wake.wait_until (guard, nextTick);
        }
    }

    const std::chrono::milliseconds interval;
    mutable std::mutex lock;
    std::condition_variable wake, ticked;
    std::deque<std::function<void()>> tasks, tasksAfterTick;
    std::function<void()> tick; // UI thread only
    int tickCount = 0;
    bool quit = false;
    std::thread thread;
};

class AudioThread
{
public:
    AudioThread() = default;
    ~AudioThread() { stop(); }

    /** Starts calling p.processBlock() every 256 samples of 48 kHz. */
    void start (Plugin& p)
    {
        stop();
        {
            const std::lock_guard<std::mutex> guard { lock };
            running = true;
        }
        thread = std::thread ([this, &p] {
            pthread_setname_np (pthread_self(), "host audio");
            run (p);
        });
    }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> guard { lock };
            running = false;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    /** The next block starts at once instead of on the clock (the engine's
        period boundary falls right after what the caller just did); the
        blocks after it follow on the clock from there. */
    void nextBlockNow()
    {
        {
            const std::lock_guard<std::mutex> guard { lock };
            blockNow = true;
        }
        wake.notify_all();
    }

    long blocks() const
    {
        const std::lock_guard<std::mutex> guard { lock };
        return blockCount;
    }

    /** Waits until n more blocks have run; false (and a failure) after kMaxWait. */
    bool waitBlocks (long n)
    {
        std::unique_lock<std::mutex> guard { lock };
        const auto target = blockCount + n;
        if (done.wait_until (guard, Clock::now() + kMaxWait, [&] { return blockCount >= target; }))
            return true;
        ADD_FAILURE() << "the audio thread ran " << (blockCount - target + n) << " of " << n << " blocks in " << kMaxWait.count() << " s";
        return false;
    }

private:
    void run (Plugin& p)
    {
        const auto period = std::chrono::microseconds (5333);
        auto next = Clock::now();
        std::unique_lock<std::mutex> guard { lock };
        while (running)
        {
            guard.unlock();
            p.processBlock();
            guard.lock();
            ++blockCount;
            done.notify_all();
            next += period;
            if (next < Clock::now())
                next = Clock::now();
            wake.wait_until (guard, next, [this] { return ! running || blockNow; });
            if (blockNow)
                next = Clock::now();
            blockNow = false;
        }
    }

    mutable std::mutex lock;
    std::condition_variable wake, done;
    long blockCount = 0;
    bool running = false, blockNow = false;
    std::thread thread;
};
} // namespace hostorder
