// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/link_indicators.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QTextDocument>
#include <utility>

#include "app/window_style.h"

namespace zmu {

namespace {

// Shows the state of the adapter and the cassette as two coloured labels, and a refused adapter as
// the USB label's tooltip. The labels are children of the panel, which deletes them, so a
// LinkIndicators must not be used once its panel is gone. show recolours both through setColour,
// which changes the palette's Window role alone and so keeps the white text set here. Nothing
// follows the link by itself: colours and tooltip change when the caller asks.
QLabel* indicatorLabel(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(tahomaBold(11));
    label->setTextFormat(Qt::PlainText);  // an ampersand is shown as such
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(1);
    // Without this the label does not paint its Window colour, and setColour would change nothing
    // visible.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

}  // namespace

LinkIndicators::LinkIndicators(QWidget& panel, std::function<std::string()> adapterRefusal)
    : panel_(panel), adapterRefusal_(std::move(adapterRefusal)) {
    usb_ = indicatorLabel(&panel_, "usbOn", "USB", {10, 210, 29, 22});
    zmu_ = indicatorLabel(&panel_, "zmuOn", "ZMU", {50, 210, 28, 22});
    show({IndicatorColour::Panel, IndicatorColour::Panel});
}

void LinkIndicators::show(IndicatorColours colours) {
    setColour(zmu_, colours.zmu);
    setColour(usb_, colours.usb);
}

void LinkIndicators::showAdapterRefusal(TextLanguage language) {
    const std::string refusal = adapterRefusal_ ? adapterRefusal_() : std::string();
    // No refusal, or no function to ask, removes a tooltip left from an earlier one.
    if (refusal.empty()) {
        usb_->setToolTip(QString());
        return;
    }
    // The holder's name and computer come from the lock file: plain text, never markup. The
    // reason itself is English in both languages.
    const QString reason = QStringLiteral("The adapter ") + QString::fromStdString(refusal);
    const QString text =
        language == TextLanguage::Russian
            ? QStringLiteral("Адаптер открыт в другой программе; закройте его там.\n") + reason
            : reason;
    // Escapes characters such as < and turns the line break into markup, so the tooltip shows the
    // text as written.
    usb_->setToolTip(Qt::convertFromPlainText(text));
}

void LinkIndicators::setColour(QLabel* indicator, IndicatorColour colour) {
    QColor background;
    switch (colour) {
        case IndicatorColour::Red:
            background = kIndicatorRed;
            break;
        case IndicatorColour::Green:
            background = kIndicatorGreen;
            break;
        case IndicatorColour::Panel:
            // Read at each call, so a changed panel palette appears at the next show.
            background = panel_.palette().color(QPalette::Window);
            break;
    }
    QPalette palette = indicator->palette();
    palette.setColor(QPalette::Window, background);
    indicator->setPalette(palette);
}

}  // namespace zmu
