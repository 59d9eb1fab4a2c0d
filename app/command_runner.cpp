// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_runner.h"

#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>
#include <string>
#include <vector>

namespace zmu {

namespace {

// Passes every call on to the window's reporter, queued to the window's thread.
class QueuedReporter final : public CommandReporter {
  public:
    QueuedReporter(QObject& context, CommandReporter& target)
        : context_(context), target_(target) {}

    void clearText() override {
        post([this] { target_.clearText(); });
    }
    void appendLines(std::vector<std::string> lines) override {
        // The call runs after this method has returned, so it takes the lines with it; mutable
        // lets it move them out again instead of copying.
        post([this, lines = std::move(lines)]() mutable { target_.appendLines(std::move(lines)); });
    }
    void progress(int blocksDone, int blocksTotal) override {
        post([this, blocksDone, blocksTotal] { target_.progress(blocksDone, blocksTotal); });
    }

  private:
    template <typename Call>
    void post(Call&& call) {
        QMetaObject::invokeMethod(&context_, std::forward<Call>(call), Qt::QueuedConnection);
    }

    QObject& context_;
    CommandReporter& target_;
};

}  // namespace

CommandRunner::CommandRunner(QObject& context, CommandReporter& windowSide)
    : context_(context), queuedReporter_(std::make_unique<QueuedReporter>(context, windowSide)) {}

CommandRunner::~CommandRunner() {
    // A running job uses this object and queuedReporter_, so both must outlive it.
    worker_.waitForFinished();
}

void CommandRunner::startOnWorker(std::function<void(CommandReporter&)> job,
                                  std::function<void()> then) {
    // Checked before onJobStarting, so a refused start leaves the controls and the cursor as they
    // were.
    if (running_) {
        throw std::logic_error("A job was started while another was running.");
    }
    if (onJobStarting) {
        onJobStarting();
    }
    // Set after onJobStarting, so jobRunning() stays false if that callback throws.
    running_ = true;
    worker_ = QtConcurrent::run([this, job = std::move(job), then = std::move(then)] {
        std::exception_ptr failure;
        try {
            job(*queuedReporter_);
        } catch (...) {
            // Carried to finish, so that it is thrown on the window's thread, inside the step that
            // CommandLifecycle::continueWith guards.
            failure = std::current_exception();
        }
        // Queued behind every line and progress call the job made, so they are all shown first.
        QMetaObject::invokeMethod(
            &context_, [this, failure, then] { finish(failure, then); }, Qt::QueuedConnection);
    });
}

void CommandRunner::finish(const std::exception_ptr& failure, const std::function<void()>& then) {
    // The worker has nothing left to do but return.
    worker_.waitForFinished();
    // Cleared before the continuation runs: that may start the next job, and
    // CommandLifecycle::continueWith ends the command if jobRunning() is false afterwards.
    running_ = false;
    const std::function<void()> continueCommand = [&] {
        // After a failure the result was never stored, so then, which dereferences it, must not
        // run.
        if (failure) {
            std::rethrow_exception(failure);
        }
        then();
    };
    if (onJobEnded) {
        onJobEnded(continueCommand);
    } else {
        continueCommand();
    }
}

}  // namespace zmu
