// Runs the device side of a command on a worker thread while the window's thread goes on
// painting. The caller waits for the result in a local event loop, so a handler reads as the
// sequence of steps it is; lines and progress reach the window's reporter through queued calls,
// in the order the command made them, before the result.
//
// Input that arrives meanwhile is delivered at once, to controls the window has disabled for the
// command, so it is dropped rather than held back and replayed afterwards.
#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "session/command_reporter.h"

namespace zmu {

class CommandRunner {
  public:
    // windowSide applies lines and progress on the thread of context.
    CommandRunner(QObject& context, CommandReporter& windowSide)
        : context_(context), windowSide_(windowSide) {}

    // Runs job(reporter) on a worker and returns its result; an exception it throws is thrown
    // again here.
    template <typename Job>
    auto run(Job&& job) -> std::invoke_result_t<Job&, CommandReporter&> {
        using Result = std::invoke_result_t<Job&, CommandReporter&>;
        if constexpr (std::is_void_v<Result>) {
            runOnWorker([&](CommandReporter& reporter) { job(reporter); });
        } else {
            std::optional<Result> result;
            runOnWorker([&](CommandReporter& reporter) { result.emplace(job(reporter)); });
            return std::move(*result);
        }
    }

    // Called on the window's thread just before a job starts and just after it ends.
    std::function<void()> onJobStarting;
    std::function<void()> onJobEnded;

  private:
    void runOnWorker(const std::function<void(CommandReporter&)>& job);

    QObject& context_;
    CommandReporter& windowSide_;
};

}  // namespace zmu
