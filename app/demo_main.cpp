// zmu-demo: the same window on an emulated adapter holding a sample cassette, for trying every
// command without the hardware.
#include "link/adapter_emulator.h"  // before Qt: Qt defines "forever" as a macro

#include <QApplication>
#include <exception>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "app/demo_cassette.h"
#include "app/qt_dialogs.h"
#include "app/window_style.h"
#include "link/clock.h"

int main(int argc, char* argv[]) {
    const QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QString());
    zmu::registerWindowFonts();

    zmu::QtDialogs dialogs;
    try {
        zmu::AdapterEmulator adapter;
        adapter.plugIn();
        zmu::loadDemoCassette(adapter);
        adapter.insertCassette();
        zmu::SystemAppClock clock;
        zmu::SteadyLinkClock linkClock;
        zmu::TForm1 window(zmu::WindowEnvironment{adapter, dialogs, clock, linkClock,
                                                  QCoreApplication::applicationDirPath()});
        window.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        dialogs.showMessage(nullptr, zmu::MessageKind::Error,
                            QApplication::applicationDisplayName(), zmu::fromCp1251(error.what()));
    }
    return 0;
}
