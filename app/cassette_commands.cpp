// The whole-cassette commands: save every zone and the catalog to an image file, restore the
// cassette from one, and format the cassette.
#include <QDate>
#include <QPlainTextEdit>
#include <algorithm>
#include <optional>
#include <string>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "link/status.h"
#include "storage/cassette_image.h"
#include "storage/file_io.h"
#include "storage/image_file.h"
#include "storage/memory_map.h"
#include "storage/zone_image.h"

namespace zmu {

void TForm1::btnALLrdClick() {
    const QDate today = env_.clock.today();
    SaveD.fileName =
        QString::fromStdString(defaultImageFileName(today.year(), today.month(), today.day()));
    {
        ImageFilterScope imageFilter(SaveD.filter);
        if (!env_.dialogs.runSaveDialog(this, SaveD)) {
            return;
        }
    }
    const QString fileName = SaveD.fileName;
    const auto tellWriteFailed = [&] {
        env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                                 QStringLiteral("Cannot write file %1").arg(fileName));
    };

    OutputFile file;
    if (!file.create(localFilePath(fileName))) {
        env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                                 QStringLiteral("Cannot create file %1").arg(fileName));
        return;
    }
    clearMemo();
    mtext->repaint();
    appendMemoLine("Save all ZMU to File");

    for (int zone = 0; zone < kZoneCount; ++zone) {
        if (usb.ReadBlocks(zoneFirstBlock(zone), kZoneBlocks, buffers.transferBytes()) !=
            kStatusOk) {
            // The zones read so far stay in the file, whole.
            ShowLinkError();
            file.close();
            return;
        }
        if (!file.append(buffers.transferBytes(), kZoneImageBytes)) {
            file.close();
            tellWriteFailed();
            return;
        }
        appendMemoLine(std::to_string(zone + 1));
    }

    if (usb.ReadBlocks(kCatalogFirstBlock, kCatalogBlocks, buffers.transferBytes()) != kStatusOk) {
        ShowLinkError();
        file.close();
        return;
    }
    // The block read zeroed the 40 bytes after the catalog; they go into the file with it.
    file.append(buffers.transferBytes(), kCatalogAreaBytes);
    file.append(catalogListing(zoneNames()));
    // Everything must have reached the file before the save is called done.
    if (!file.close()) {
        tellWriteFailed();
        return;
    }
    appendMemoLine("Katalog - OK");
}

void TForm1::btnALLwrClick() {
    if (!env_.dialogs.askYesNo(this, QString(), QStringLiteral("Replace all data? "))) {
        return;
    }
    {
        ImageFilterScope imageFilter(OpenD.filter);
        if (!env_.dialogs.runOpenDialog(this, OpenD)) {
            return;
        }
    }
    const QString fileName = OpenD.fileName;

    // The image is read and checked before the cassette is touched: a missing or short file must
    // not leave the cassette half restored. What follows the image (the listing) is not needed.
    const std::optional<std::string> bytes =
        readFileStart(localFilePath(fileName), kImageDataBytes);
    if (!bytes) {
        env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                                 QStringLiteral("Cannot open file %1").arg(fileName));
        return;
    }
    std::string reason;
    const std::optional<CassetteImage> image = CassetteImage::fromFileBytes(*bytes, reason);
    if (!image) {
        env_.dialogs.showMessage(
            this, MessageKind::Error, applicationTitle(),
            QStringLiteral("File %1 is not a complete cassette image: it %2. Nothing was written "
                           "to the cassette.")
                .arg(fileName, QString::fromStdString(reason)));
        return;
    }

    clearMemo();
    mtext->repaint();
    appendMemoLine("Restoring ZMU from a file");
    for (int zone = 0; zone < kZoneCount; ++zone) {
        std::ranges::copy(image->zone(zone), buffers.transfer().begin());
        if (usb.WriteBlocks(zoneFirstBlock(zone), kZoneBlocks, buffers.transferBytes()) !=
            kStatusOk) {
            ShowLinkError();
            return;
        }
        appendMemoLine(std::to_string(zone + 1));
    }
    std::ranges::copy(image->catalogArea(), buffers.transferBytes());
    if (usb.WriteBlocks(kCatalogFirstBlock, kCatalogBlocks, buffers.transferBytes()) != kStatusOk) {
        ShowLinkError();
        return;
    }
    appendMemoLine("Katalog - OK");
    ReadCatalog();
}

void TForm1::btnALLcleaClick() {
    if (!env_.dialogs.askYesNo(this, QString(),
                               QStringLiteral("All data will be lost. Continue?"))) {
        return;
    }
    clearMemo();
    mtext->repaint();
    appendMemoLine("Format ZMU");
    assembleEmptyZoneImage(buffers);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        if (usb.WriteBlocks(zoneFirstBlock(zone), kZoneBlocks, buffers.transferBytes()) !=
            kStatusOk) {
            // Names and catalog stay as they were: the zones after this one are untouched.
            ShowLinkError();
            return;
        }
        appendMemoLine(std::to_string(zone + 1));
    }
    setZoneNames(ZoneNames{});
    WriteCatalog();
    appendMemoLine(kOkLine);
}

}  // namespace zmu
