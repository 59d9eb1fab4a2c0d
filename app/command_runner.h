// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the device side of a command on a worker thread while the window's thread goes on with its
// own event loop. What follows the job in a handler is its continuation: it runs on the window's
// thread once the job has ended, after every line and progress call the job made, so no handler
// is ever entered again from inside another.
//
// Input that arrives meanwhile is delivered at once, to controls the window has disabled for the
// command, so it is dropped rather than held back and replayed afterwards.
#pragma once

#include <QFuture>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "session/command_reporter.h"

namespace zmu {

class CommandRunner {
  public:
    // windowSide applies lines and progress on the thread of context.
    CommandRunner(QObject& context, CommandReporter& windowSide);
    // Waits for a job still running.
    ~CommandRunner();
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Starts job(reporter) on a worker and returns at once; then(result) is what onJobEnded
    // receives to run on the context's thread when the job has ended. One job at a time.
    template <typename Job, typename Then>
    void start(Job job, Then then) {
        using Result = std::invoke_result_t<Job&, CommandReporter&>;
        static_assert(!std::is_void_v<Result>, "a job returns what its continuation shows");
        auto result = std::make_shared<std::optional<Result>>();
        startOnWorker([job = std::move(job), result](
                          CommandReporter& reporter) mutable { result->emplace(job(reporter)); },
                      [then = std::move(then), result]() mutable { then(std::move(**result)); });
    }

    bool jobRunning() const { return running_; }

    // Called on the context's thread just before a job starts.
    std::function<void()> onJobStarting;
    // Called on the context's thread when a job has ended, with the step that continues the
    // command: it runs the job's continuation, or throws again what the job threw.
    std::function<void(const std::function<void()>& continueCommand)> onJobEnded;

  private:
    void startOnWorker(std::function<void(CommandReporter&)> job, std::function<void()> then);
    void finish(const std::exception_ptr& failure, const std::function<void()>& then);

    QObject& context_;
    std::unique_ptr<CommandReporter> queuedReporter_;
    QFuture<void> worker_;
    bool running_ = false;
};

}  // namespace zmu
