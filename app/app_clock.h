// Today's date, behind a seam so that tests can fix the image file's default name.
#pragma once

#include <QDate>

namespace zmu {

class AppClock {
  public:
    virtual ~AppClock() = default;
    virtual QDate today() const = 0;
};

class SystemAppClock final : public AppClock {
  public:
    QDate today() const override { return QDate::currentDate(); }
};

}  // namespace zmu
