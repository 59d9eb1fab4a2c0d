// SPDX-License-Identifier: GPL-3.0-or-later
// The USB and ZMU indicators of the command panel: their colours, and the USB indicator's tooltip
// naming the program that holds the adapter while another program has it.
#pragma once

#include <functional>
#include <string>

#include "app/diagnostic_texts.h"
#include "app/link_reports.h"

class QLabel;
class QWidget;

namespace zmu {

class LinkIndicators {
  public:
    // Places both labels on panel (which also gives the Panel colour). adapterRefusal says why
    // the adapter could not be opened, as the end of a sentence about it; empty when it could.
    LinkIndicators(QWidget& panel, std::function<std::string()> adapterRefusal);

    QLabel* usb() const { return usb_; }
    QLabel* zmu() const { return zmu_; }

    void show(IndicatorColours colours);
    // The USB indicator's tooltip, in language: who has the adapter, while another program has it.
    void showAdapterRefusal(TextLanguage language);

  private:
    void setColour(QLabel* indicator, IndicatorColour colour);

    QWidget& panel_;
    std::function<std::string()> adapterRefusal_;
    QLabel* usb_ = nullptr;
    QLabel* zmu_ = nullptr;
};

}  // namespace zmu
