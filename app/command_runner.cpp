#include "app/command_runner.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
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

void CommandRunner::runOnWorker(const std::function<void(CommandReporter&)>& job) {
    if (onJobStarting) {
        onJobStarting();
    }
    QueuedReporter reporter(context_, windowSide_);
    QEventLoop waiting;
    std::exception_ptr failure;
    QFuture<void> worker = QtConcurrent::run([&] {
        try {
            job(reporter);
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued behind every line and progress call the job made, so they are all shown first.
        QMetaObject::invokeMethod(
            &context_, [&waiting] { waiting.quit(); }, Qt::QueuedConnection);
    });
    waiting.exec();
    worker.waitForFinished();
    if (onJobEnded) {
        onJobEnded();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace zmu
