// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/run_window.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPointer>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Uglob.h"
#include "app/captions.h"
#include "app/close_on_signal.h"
#include "app/command_text.h"
#include "app/program_icon.h"
#include "app/qt_dialogs.h"
#include "app/recovery_file.h"
#include "app/window_memory.h"
#include "app/window_style.h"
#include "link/clock.h"
#include "link/library_search.h"
#include "session/adapter_locking_backend.h"
#include "session/offline_cassette.h"
#include "storage/image_file_reader.h"
#include "storage/image_file_store.h"
#include "storage/utf8_path.h"
#include "zmu_version.h"

namespace zmu {

namespace {

constexpr std::string_view kOptionsHelp = R"(
With IMAGE (a cassette image file, *.zmu) the window works on the image as if it
were the cassette, without the adapter: every command reads and writes the image,
and each change is written to the file at once. While the window has the image
open, no other window or zmutool can change it. A file marked read-only opens
read-only.

Options:
      --image IMAGE  the same as giving IMAGE alone
  -h, --help         print this help and exit
  -V, --version      print the version and exit

The options every Qt program takes are accepted as well, such as -platform NAME
(xcb, wayland or offscreen), -style STYLE and -display DISPLAY; any other
argument is refused with exit status 2.
)";

// The exit code when the command line asks for help or the version, after printing it.
std::optional<int> answerInformationOption(int argc, char* argv[], const WindowProgram& program) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << "Usage: " << program.name << " [OPTION]... [IMAGE]\n"
                      << program.summary << kOptionsHelp << std::flush;
            return std::cout ? 0 : 2;
        }
        // -V as zmutool has it; -v, which the window took first, still works.
        if (argument == "--version" || argument == "-V" || argument == "-v") {
            std::cout << program.name << ' ' << kVersion << '\n' << kLicenseNotice << std::flush;
            return std::cout ? 0 : 2;
        }
    }
    return std::nullopt;
}

// The image file named on the command line (what Qt left of it), or nullopt for none; false, with
// the reason in refusal, when the arguments are not understood.
bool imageArgument(int argc, char* argv[], std::optional<std::string>& image,
                   std::string& refusal) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        return true;
    }
    if (arguments.size() == 2 && arguments[0] == "--image") {
        image = std::string(arguments[1]);
        return true;
    }
    if (arguments.size() == 1 && !arguments[0].starts_with('-')) {
        image = std::string(arguments[0]);
        return true;
    }
    refusal =
        arguments.size() == 1 && arguments[0] == "--image"
            ? std::string("--image needs an image file")
            : "unknown argument '" + std::string(arguments[arguments.size() > 1 ? 1 : 0]) + "'";
    return false;
}

// The message for an image that cannot stand for the cassette; problem ends a sentence about it.
QString imageRefusal(const std::string& path, const std::string& problem, bool russian) {
    return (russian ? QStringLiteral("Не удаётся открыть образ кассеты %1: %2.")
                    : QStringLiteral("The cassette image %1 cannot be opened: it %2."))
        .arg(QDir::toNativeSeparators(QString::fromStdString(path)),
             QString::fromStdString(problem));
}

// The window's archive in the folder the settings choose; for the demo's emulated cassette a
// throw-away archive of its own, removed when the program ends, so that History can be tried
// without touching the workshop's.
OpenWindowArchive windowArchive(const WindowProgram& program, bool emulated) {
    return [identity = identityOfThisProgram(program.name), emulated](const QString& folder,
                                                                      bool recording) {
        if (!emulated) {
            return openArchiveFolder(
                folder, recording, identity,
                QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        }
        static QTemporaryDir demoArchive;
        static QTemporaryDir demoIndex;
        return openArchiveFolder(demoArchive.isValid() ? demoArchive.path() : QString(), recording,
                                 identity, demoIndex.isValid() ? demoIndex.path() : QString());
    };
}

}  // namespace

void titleWindowsByCaptionAlone() {
    // An empty display name, unlike none, is what every title ends with: nothing is appended.
    QApplication::setApplicationDisplayName(QString());
}

int runWindow(int& argc, char* argv[], const WindowProgram& program,
              const std::function<std::unique_ptr<HidBackend>()>& makeBackend) {
    limitLibrarySearch();
    if (const std::optional<int> answered = answerInformationOption(argc, argv, program)) {
        return *answered;
    }
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    // The desktop entry of the same name gives the window its icon and name in the task bar.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(program.name));
    // The window's fixed geometry is laid out for Fusion's margins, the style Qt uses on Linux;
    // Windows' own style pads buttons and headings more and clips their captions. A style asked
    // for on the command line still wins.
    const bool styleAskedFor = std::any_of(argv + 1, argv + argc, [](const char* argument) {
        return std::string_view(argument).starts_with("-style");
    });
    const QApplication application(argc, argv);  // takes Qt's own options out of argv
    if (!styleAskedFor) {
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    std::optional<std::string> imagePath;
    std::string refusal;
    if (!imageArgument(argc, argv, imagePath, refusal)) {
        std::cerr << program.name << ": " << refusal << " (see '" << program.name << " --help')\n";
        return 2;
    }
    titleWindowsByCaptionAlone();
    QApplication::setWindowIcon(programIcon());
    registerWindowFonts();

    // The boxes shown before the window opens carry its caption in the language it would open in.
    const WindowSettings settings = loadWindowSettings();
    const bool russian = settings.language == TextLanguage::Russian;
    const QString title =
        QString::fromUtf8(russian ? kRussianCaptions.window : kEnglishCaptions.window);
    QtDialogs qtDialogs;
    EndingDialogs dialogs(qtDialogs);
    // Installed before the image is locked, so that a program that holds the image also ends on a
    // signal: one that comes before the window is shown ends the program as soon as the event loop
    // runs, or ends the box that reports why there is no window.
    QPointer<TForm1> shownWindow;
    QPointer<RecoveryKeeper> keeper;
    const std::function<void()> endProgram = [&dialogs, &shownWindow, &keeper] {
        endWithoutOperator(dialogs, shownWindow.data(), keeper.data());
    };
    CloseOnSignal closeOnSignal(endProgram);
    // The end of the desktop session, on Windows as on a Linux session manager.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &closeOnSignal,
                     [&endProgram](QSessionManager&) { endProgram(); });
    try {
        std::unique_ptr<HidBackend> hid;
        std::optional<OfflineImage> offline;
        std::optional<CassetteImage> openedImage;
        if (imagePath) {
            std::string problem;
            std::optional<ImageFileStore> store =
                ImageFileStore::open(*imagePath, program.name, problem);
            if (!store) {
                std::cerr << program.name << ": "
                          << imageRefusal(*imagePath, problem, false).toStdString() << '\n';
                dialogs.showMessage(nullptr, MessageKind::Error, title,
                                    imageRefusal(*imagePath, problem, russian));
                return 1;
            }
            offline = OfflineImage{QString::fromStdString(store->path()),
                                   QString::fromStdString(store->readOnlyReason())};
            openedImage = readCassetteImageFile(store->path()).image;
            hid = std::make_unique<ImageFileAdapter>(
                std::make_shared<ImageFileStore>(std::move(*store)));
        } else {
            hid = makeBackend();
        }
        std::function<std::string()> adapterRefusal;
        if (const auto* locking = dynamic_cast<const AdapterLockingBackend*>(hid.get())) {
            adapterRefusal = [locking] { return locking->refusal(); };
        }
        SystemAppClock clock;
        SteadyLinkClock linkClock;
        WindowEnvironment environment{*hid,      dialogs,  clock,
                                      linkClock, settings, saveWindowSettings};
        environment.image = offline;
        environment.demo = program.demo && !offline;
        environment.adapterRefusal = adapterRefusal;
        environment.openArchive = windowArchive(program, program.demo && !offline);
        environment.openedImage = openedImage;
        TForm1 window(std::move(environment));
        shownWindow = &window;
        keeper = new RecoveryKeeper(window, RecoveryFile::inDataFolder(), clock);
        window.show();
        keeper->offerRecoveredText(dialogs, [&dialogs] { return dialogs.ending(); });
        if (!dialogs.ending()) {
            QApplication::exec();
        }
        if (dialogs.ending()) {
            keeper->keepNow();  // what the command that ran to its end left
        } else {
            keeper->forget();  // closed by the operator, who agreed to lose any edits
        }
    } catch (const std::exception& error) {
        dialogs.showMessage(nullptr, MessageKind::Error, title, fromCp1251(error.what()));
    }
    // The window and the image with its lock are gone: Windows may end the process now.
    closeOnSignal.ended();
    return 0;
}

}  // namespace zmu
