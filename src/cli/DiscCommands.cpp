/*
 * Opens a drive or disc image through CdioEngine for the disc commands and prints either the drive
 * list or a disc's table of contents. selectDisc is the shared entry point: it picks the source,
 * turns the outcome into an exit code and error text, and checks that a readable disc is present.
 * toc and rip both call it before reading DiscTracks.
 */
#include "cli/DiscCommands.h"

#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "core/disc/CdioEngine.h"
#include "core/disc/DiscTracks.h"
#include "core/disc/DriveNames.h"

#include <cstdio>

namespace {

const QString kDrive = QStringLiteral("drive");

void print(const QString& line) { printLine(stdout, line); }

// A non-number or a negative number is the user's mistake (UsageError). A number at or past
// DriveCount, or a drive that fails to select, is Failure, because the input itself was well
// formed.
int selectDriveNumber(CdioEngine& engine, const QString& number, QString* error) {
    bool ok = false;
    const int drive = number.toInt(&ok);
    if (!ok || drive < 0) {
        *error = QStringLiteral("bad drive number \"%1\"").arg(number);
        return UsageError;
    }
    if (drive >= engine.DriveCount() || !engine.SelectDrive(drive)) {
        *error = QStringLiteral("no drive %1").arg(drive);
        return Failure;
    }
    return Success;
}

int selectImageFile(CdioEngine& engine, const QString& path, QString* error) {
    // The kind check comes first, so a file of another kind is a UsageError and only an image that
    // fails to open is a Failure.
    if (!CdioEngine::isImageFile(path)) {
        *error = QStringLiteral("\"%1\" is not a disc image (.cue, .toc or .nrg)").arg(path);
        return UsageError;
    }
    if (!engine.SelectImage(path)) {
        *error = QStringLiteral("cannot open \"%1\"").arg(path);
        return Failure;
    }
    return Success;
}

}  // namespace

namespace DiscCommands {

int drives(const QStringList& args) {
    CommandLine commandLine(QStringLiteral("drives"), QString(), QStringLiteral("Lists the CD drives and disc images."));
    int exitCode = Success;
    if (!commandLine.parse(args, &exitCode))
        return exitCode;
    if (!commandLine.operands().isEmpty())
        return failWith(UsageError, QStringLiteral("drives takes no arguments"));
    CdioEngine engine;
    for (const QString& name : DriveNames(engine))
        print(name);
    return Success;
}

void addDiscChoice(CommandLine& commandLine) {
    commandLine.addValueOption(kDrive, QStringLiteral("N"), QStringLiteral("The drive N of the drive list (default 0)."));
}

int selectDisc(CdioEngine& engine, const CommandLine& commandLine, QStringList& operands, QString* error) {
    const bool drive = commandLine.isSet(kDrive);
    if (drive && !operands.isEmpty()) {
        *error = QStringLiteral("give either --drive N or an image, not both");
        return UsageError;
    }
    QString what;
    int code = Success;
    if (drive) {
        code = selectDriveNumber(engine, commandLine.value(kDrive), error);
        what = QStringLiteral("drive %1").arg(commandLine.value(kDrive));
    } else if (!operands.isEmpty()) {
        // takeFirst removes the image from the caller's list, so anything still in it afterwards
        // is an extra operand the caller can refuse.
        const QString path = operands.takeFirst();
        code = selectImageFile(engine, path, error);
        what = QStringLiteral("\"%1\"").arg(path);
    } else {
        code = selectDriveNumber(engine, QStringLiteral("0"), error);
        what = QStringLiteral("drive 0");
    }
    if (code != Success)
        return code;
    // A selected source may still hold no readable disc, so that is tested separately; the message
    // names the drive or image through what.
    if (!engine.DiscReady()) {
        const QString reason = engine.NoDiscReason();
        *error = QStringLiteral("no readable disc in %1").arg(what);
        if (!reason.isEmpty())
            *error += QStringLiteral(": ") + reason;
        return Failure;
    }
    return Success;
}

int toc(const QStringList& args) {
    CommandLine commandLine(QStringLiteral("toc"), QStringLiteral("[IMAGE]"),
                            QStringLiteral("Shows the disc id and the tracks of a drive or disc image."));
    addDiscChoice(commandLine);
    int exitCode = Success;
    if (!commandLine.parse(args, &exitCode))
        return exitCode;
    QStringList operands = commandLine.operands();
    CdioEngine engine;
    QString error;
    // Success is 0, so any other code counts as failure, and error then holds its text.
    if (const int code = selectDisc(engine, commandLine, operands, &error))
        return failWith(code, error);
    if (!operands.isEmpty())
        return failWith(UsageError, QStringLiteral("usage: toc [--drive N | IMAGE]"));

    DiscTracks tracks;
    tracks.read(engine);
    // Read after the tracks and keyed by the disc id, so it can supply the titles printed below.
    tracks.readTitleCache(engine.DiscId());
    print(engine.DiscId());
    for (int t = 1; t <= tracks.count(); ++t) {
        const DiscTrack& track = tracks.track(t);
        // Track numbers are zero-padded to two digits (3 gives "03"), and both positions are
        // right-aligned in nine characters so the columns line up.
        print(QStringLiteral("%1  %2  %3  %4  %5")
                  .arg(t, 2, 10, QLatin1Char('0'))
                  .arg(engine.FormatPosition(track.start), 9)
                  .arg(engine.FormatPosition(track.length), 9)
                  .arg(track.audio ? QStringLiteral("Audio") : QStringLiteral("Data "))
                  .arg(track.title));
    }
    return Success;
}

}  // namespace DiscCommands
