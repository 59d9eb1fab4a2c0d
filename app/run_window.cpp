#include "app/run_window.h"

#include <QApplication>
#include <exception>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "app/qt_dialogs.h"
#include "app/window_style.h"
#include "link/clock.h"

namespace zmu {

int runWindow(int& argc, char* argv[],
              const std::function<std::unique_ptr<HidBackend>()>& makeBackend) {
    const QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QString());  // the window sets its caption as title
    registerWindowFonts();

    QtDialogs dialogs;
    try {
        const std::unique_ptr<HidBackend> hid = makeBackend();
        SystemAppClock clock;
        SteadyLinkClock linkClock;
        TForm1 window(WindowEnvironment{*hid, dialogs, clock, linkClock,
                                        QCoreApplication::applicationDirPath()});
        window.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        dialogs.showMessage(nullptr, MessageKind::Error, QApplication::applicationDisplayName(),
                            fromCp1251(error.what()));
    }
    return 0;
}

}  // namespace zmu
