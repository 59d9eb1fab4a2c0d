// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/link_reports.h"

namespace zmu {

// Turns a link state into the two indicator colours, and the status of a failed operation into its
// message, by plain switches that keep no state.
IndicatorColours indicatorColours(LinkState state) {
    switch (state) {
        case LinkState::CassetteReady:
            return {IndicatorColour::Green, IndicatorColour::Green};
        case LinkState::NoCassette:
            return {IndicatorColour::Green, IndicatorColour::Red};
        case LinkState::NoAdapter:
        case LinkState::LinkLost:
            break;
    }
    // Without a link the cassette cannot be seen either, so both are red.
    return {IndicatorColour::Red, IndicatorColour::Red};
}

LinkErrorReport linkErrorReport(LinkStatus status) {
    switch (status) {
        case LinkStatus::NoDevice:
        case LinkStatus::LinkFailure:
            return {"NO LINK with USB ", "НЕТ СВЯЗИ с USB", true};
        case LinkStatus::NoCassette:
            return {" NO ZMU ", "НЕТ ЗМУ", true};
        case LinkStatus::WriteError:
            return {"WRITE ERROR", "ОШИБКА ЗАПИСИ", true};
        case LinkStatus::Ok:
            break;
    }
    // Ok is no failure, so it gets this placeholder in a plain box, as would a value outside the
    // enum.
    return {"  ??????????  ", "  ??????????  ", false};
}

}  // namespace zmu
