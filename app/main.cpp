// zmu: the cassette tool on the machine's own HID adapter.
#include <QApplication>
#include <exception>
#include <memory>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "app/qt_dialogs.h"
#include "app/window_style.h"
#include "link/clock.h"
#include "link/hidapi_backend.h"

int main(int argc, char* argv[]) {
    const QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QString());  // the window sets its caption as title
    zmu::registerWindowFonts();

    zmu::QtDialogs dialogs;
    try {
        const std::unique_ptr<zmu::HidBackend> hid = zmu::makeHidapiBackend();
        zmu::SystemAppClock clock;
        zmu::SteadyLinkClock linkClock;
        zmu::TForm1 window(zmu::WindowEnvironment{*hid, dialogs, clock, linkClock,
                                                  QCoreApplication::applicationDirPath()});
        window.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        dialogs.showMessage(nullptr, zmu::MessageKind::Error,
                            QApplication::applicationDisplayName(), zmu::fromCp1251(error.what()));
    }
    return 0;
}
