// SPDX-License-Identifier: GPL-3.0-or-later
// Today's date and the window's pauses, behind a seam so that tests can fix the image file's
// default name and let time pass when they choose.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <utility>

namespace zmu {

class AppClock {
  public:
    virtual ~AppClock() = default;
    virtual QDate today() const = 0;
    // The local time, for what the program notes down with a time.
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    // Calls call on context's thread once delay has passed, unless context is gone by then.
    virtual void after(std::chrono::milliseconds delay, QObject* context,
                       std::function<void()> call) {
        QTimer::singleShot(delay, context, std::move(call));
    }
};

class SystemAppClock final : public AppClock {
  public:
    QDate today() const override { return QDate::currentDate(); }
};

}  // namespace zmu
