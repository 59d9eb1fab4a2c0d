#include "app/run_window.h"

#include <QApplication>
#include <QIcon>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "app/folder_memory.h"
#include "app/qt_dialogs.h"
#include "app/window_style.h"
#include "link/clock.h"
#include "zmu_version.h"

namespace zmu {

namespace {

constexpr std::string_view kOptionsHelp = R"(
Options:
  -h, --help       print this help and exit
  -v, --version    print the version and exit

The options every Qt program takes are accepted as well, such as -platform NAME
(xcb, wayland or offscreen), -style STYLE and -display DISPLAY; any other
argument is refused with exit status 2.
)";

// The exit code when the command line asks for help or the version, after printing it.
std::optional<int> answerInformationOption(int argc, char* argv[], const WindowProgram& program) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << "Usage: " << program.name << " [OPTION]...\n"
                      << program.summary << kOptionsHelp << std::flush;
            return std::cout ? 0 : 2;
        }
        if (argument == "--version" || argument == "-v") {
            std::cout << program.name << ' ' << kVersion << '\n' << std::flush;
            return std::cout ? 0 : 2;
        }
    }
    return std::nullopt;
}

}  // namespace

int runWindow(int& argc, char* argv[], const WindowProgram& program,
              const std::function<std::unique_ptr<HidBackend>()>& makeBackend) {
    if (const std::optional<int> answered = answerInformationOption(argc, argv, program)) {
        return *answered;
    }
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    // The desktop entry of the same name gives the window its icon and name in the task bar.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(program.name));
    const QApplication application(argc, argv);  // takes Qt's own options out of argv
    if (argc > 1) {
        std::cerr << program.name << ": unknown argument '" << argv[1] << "' (see '" << program.name
                  << " --help')\n";
        return 2;
    }
    QApplication::setApplicationDisplayName(QString());  // the window sets its caption as title
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("zmu")));  // the package's icon
    registerWindowFonts();

    QtDialogs dialogs;
    try {
        const std::unique_ptr<HidBackend> hid = makeBackend();
        SystemAppClock clock;
        SteadyLinkClock linkClock;
        TForm1 window(WindowEnvironment{*hid, dialogs, clock, linkClock, lastUsedFolder(),
                                        rememberLastUsedFolder});
        window.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        dialogs.showMessage(nullptr, MessageKind::Error, QApplication::applicationDisplayName(),
                            fromCp1251(error.what()));
    }
    return 0;
}

}  // namespace zmu
