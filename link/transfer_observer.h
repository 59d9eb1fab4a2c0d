// What a block transfer does to the window around it, kept out of the link so it needs no toolkit.
#pragma once

namespace zmu {

class TransferObserver {
  public:
    virtual ~TransferObserver() = default;

    // The link monitor's timer is off for the whole of a transfer.
    virtual void stopLinkTimer() = 0;
    virtual void startLinkTimer() = 0;
    // Before each block: the progress position, then one round of pending window events.
    virtual void setProgress(int position) = 0;
    virtual void processEvents() = 0;
    // At the end of every transfer: the bar to its maximum, repainted at once, then the 10 ms
    // pause.
    virtual void showProgressComplete() = 0;
    virtual void pauseAfterTransfer() = 0;
};

// For callers without a window (tools, benchmarks): does nothing.
class NullTransferObserver final : public TransferObserver {
  public:
    void stopLinkTimer() override {}
    void startLinkTimer() override {}
    void setProgress(int) override {}
    void processEvents() override {}
    void showProgressComplete() override {}
    void pauseAfterTransfer() override {}
};

}  // namespace zmu
