// SPDX-License-Identifier: GPL-3.0-or-later
// Ending the program on SIGTERM, SIGINT or SIGHUP the way the operator ends it: the window is asked
// to close, so a running command finishes first and the image file's lock file is removed.
#pragma once

#include <QObject>
#include <functional>

namespace zmu {

class CloseOnSignal final : public QObject {
    Q_OBJECT

  public:
    // While it lives, each of the signals calls close on this object's thread, once the event loop
    // runs. On Windows the signals stay as they are.
    explicit CloseOnSignal(std::function<void()> close, QObject* parent = nullptr);
    ~CloseOnSignal() override;
    CloseOnSignal(const CloseOnSignal&) = delete;
    CloseOnSignal& operator=(const CloseOnSignal&) = delete;

  private:
    std::function<void()> close_;
};

}  // namespace zmu
