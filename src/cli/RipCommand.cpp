/*
 * Runs the rip command in stages. First, options that need no disc are read and matched to the
 * chosen format, and ExtractionPlan may refuse the settings. Then the disc is selected and its
 * tracks are ticked. Finally the ticked tracks are queued on the CdioEngine, and JobWatcher
 * follows the job inside a local event loop. The stages that reject bad options run before any
 * drive is opened, so a mistyped option fails with UsageError without touching a drive. RipRequest
 * carries the raw text of the format-dependent options until chooseFormatSettings can judge them
 * against the final format.
 */
#include "cli/RipCommand.h"

#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "cli/DiscCommands.h"
#include "core/disc/CdioEngine.h"
#include "core/disc/DiscTracks.h"
#include "core/encode/EncoderSet.h"
#include "core/encode/ExtractionPlan.h"
#include "core/encode/ExtractionRules.h"
#include "core/files/CheckDir.h"
#include "core/startup/QuitRequests.h"

#include <QDir>
#include <QEventLoop>
#include <QHash>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// What the command line asks for; the output settings start as the window
// opens with them.
struct RipRequest {
    OutputSettings settings;
    bool bitrateGiven = false;
    QString quality;   // "" when not given
    QString channels;  // "" when not given
    QString rate;      // "" when not given
    QString tracks;    // "" = every audio track
    JitterCorrection jitter = JitterCorrection::Never;
    QString out;
};

// Keys are the exact lower-case names accepted on the command line; "MP3" is not found.
const QHash<QString, EncoderKind> kFormats = {
    {"mp3", Mp3Kind}, {"wav", WaveKind}, {"ogg", OggVorbisKind}, {"wma", WmaKind}};
const QHash<QString, int> kMp3ChannelModes = {{"stereo", MP3EncoderX::Stereo},
                                              {"joint-stereo", MP3EncoderX::JointStereo},
                                              {"mono", MP3EncoderX::Mono},
                                              {"dual-channel", MP3EncoderX::DualChannel}};
const QHash<QString, int> kMp3Qualities = {{"studio", MP3EncoderX::StudioQuality},
                                           {"normal", MP3EncoderX::NormalQuality}};

// The rate a format's rate list starts with in the window (128 kbit/s).
int defaultBitrate(EncoderKind format) {
    ChoiceList rates;
    switch (format) {
    case Mp3Kind: rates = Mp3Bitrates(); break;
    case OggVorbisKind: rates = VorbisBitrates(); break;
    case WmaKind: rates = WmaBitrates(); break;
    // WAVE has no rate list here and gets bitrate 0.
    case WaveKind: return 0;
    }
    // QList::value yields 0 when defaultIndex falls outside the list, so such a list also gives 0.
    return rates.entries.value(rates.defaultIndex).itemData;
}

void addRipOptions(CommandLine& commandLine) {
    DiscCommands::addDiscChoice(commandLine);
    commandLine.addValueOption("format", "mp3|wav|ogg|wma", "The output format (default mp3).");
    commandLine.addValueOption("bitrate", "K",
                               "The rate in kbit/s (default 128; for ogg, 0 is the encoder's default quality).");
    commandLine.addValueOption("quality", "studio|normal", "MP3 only: the encoder's care (default normal).");
    commandLine.addValueOption("channels", "C",
                               "MP3: stereo, joint-stereo, mono or dual-channel (default stereo). WMA: stereo or "
                               "mono (default as the window chooses: the one the rate offers; stereo from 32 "
                               "kbit/s up).");
    commandLine.addValueOption("rate", "HZ",
                               "WMA only: the sample rate, 8000 to 48000 Hz (default the lowest the encoder "
                               "offers at that rate and channel count).");
    commandLine.addValueOption("tracks", "LIST", "The tracks to extract, such as 1,3-5 (default every audio track).");
    commandLine.addValueOption("jitter", "0|1|2", "Jitter correction: never, on read errors, always (default 0).");
    commandLine.addValueOption("out", "DIR", "The folder the files are written to (required).");
}

// Reads the options that need no disc; false with *error set on bad input.
bool readRequest(const CommandLine& commandLine, RipRequest& request, QString* error) {
    // Builds the standard message from the option's raw value and always returns false, so each
    // check can end with return bad(...).
    const auto bad = [&](const QString& option) {
        *error = QStringLiteral("bad value \"%1\" for --%2").arg(commandLine.value(option), option);
        return false;
    };
    if (commandLine.isSet("format")) {
        if (!kFormats.contains(commandLine.value("format")))
            return bad("format");
        request.settings.format = kFormats.value(commandLine.value("format"));
    }
    // Runs after --format is applied, so the default comes from the final format's list; an
    // explicit --bitrate then replaces it.
    request.settings.bitrate = defaultBitrate(request.settings.format);
    if (commandLine.isSet("bitrate")) {
        bool ok = false;
        request.settings.bitrate = commandLine.value("bitrate").toInt(&ok);
        if (!ok || request.settings.bitrate < 0)
            return bad("bitrate");
        request.bitrateGiven = true;
    }
    if (commandLine.isSet("jitter")) {
        bool ok = false;
        const int jitter = commandLine.value("jitter").toInt(&ok);
        if (!ok || jitter < 0 || jitter > 2)
            return bad("jitter");
        // The number is cast straight to JitterCorrection, so 0 to 2 are taken in the
        // enumeration's own order.
        request.jitter = static_cast<JitterCorrection>(jitter);
    }
    // Kept as raw text, because whether these values are valid depends on the format;
    // chooseFormatSettings checks them.
    request.quality = commandLine.value("quality");
    request.channels = commandLine.value("channels");
    request.rate = commandLine.value("rate");
    request.tracks = commandLine.value("tracks");
    request.out = commandLine.value("out");
    if (request.out.isEmpty()) {
        *error = QStringLiteral("--out DIR is required");
        return false;
    }
    return true;
}

// MP3's quality and channel mode, as the window's lists offer them.
bool chooseMp3Settings(RipRequest& request, QString* error) {
    if (!request.quality.isEmpty()) {
        if (!kMp3Qualities.contains(request.quality)) {
            *error = QStringLiteral("bad value \"%1\" for --quality").arg(request.quality);
            return false;
        }
        request.settings.qualityLevel = kMp3Qualities.value(request.quality);
    }
    if (!request.channels.isEmpty()) {
        if (!kMp3ChannelModes.contains(request.channels)) {
            *error = QStringLiteral("bad value \"%1\" for --channels").arg(request.channels);
            return false;
        }
        request.settings.channelMode = kMp3ChannelModes.value(request.channels);
    }
    return true;
}

// WMA's channels and sample rate, narrowed to what the encoder offers at the
// rate, as the window narrows its options and its sample-rate list.
bool chooseWmaSettings(RipRequest& request, WMAEncoderX& wma, QString* error) {
    const int bitrate = request.settings.bitrate;
    const bool stereoExists = wma.SupportsStereo(bitrate);
    const bool monoExists = wma.SupportsMono(bitrate);
    if (request.channels.isEmpty()) {
        // With no --channels, DecideWmaChannelOptions picks from the modes that exist at this
        // bitrate.
        request.settings.stereo =
            DecideWmaChannelOptions(stereoExists, monoExists).select == WmaChannelOptions::SelectStereo;
    } else if ((request.channels == "stereo" && stereoExists) || (request.channels == "mono" && monoExists)) {
        request.settings.stereo = request.channels == "stereo";
    } else {
        *error = QStringLiteral("the WMA encoder offers no \"%1\" at %2 kbit/s").arg(request.channels).arg(bitrate);
        return false;
    }
    // The sample-rate codes depend on both the bitrate and the channel count, so channels are
    // settled first.
    const QList<int> codes = wma.SupportedSampleRateCodes(bitrate, request.settings.stereo);
    if (request.rate.isEmpty()) {
        // Without --rate, the first code the encoder lists is taken, or 0 when it lists none.
        request.settings.sampleRateCode = codes.value(0, 0);
        return true;
    }
    for (int code : codes)
        if (QString::number(SampleRateHz(code)) == request.rate) {
            request.settings.sampleRateCode = code;
            return true;
        }
    *error = QStringLiteral("the WMA encoder offers no %1 Hz at %2 kbit/s %3")
                 .arg(request.rate)
                 .arg(bitrate)
                 .arg(request.settings.stereo ? QStringLiteral("stereo") : QStringLiteral("mono"));
    return false;
}

// The options of one format are refused with another.
bool chooseFormatSettings(RipRequest& request, EncoderSet& encoders, QString* error) {
    const EncoderKind format = request.settings.format;
    // Passes when the option was not given; otherwise sets an error naming the formats that accept
    // it.
    const auto onlyFor = [&](const QString& given, const char* option, const char* formats) {
        if (given.isEmpty())
            return true;
        *error = QStringLiteral("--%1 is for %2 only").arg(QLatin1String(option), QLatin1String(formats));
        return false;
    };
    // These cross-format refusals come before the format's own checks, so --quality with wav is
    // reported as misplaced rather than as a bad value.
    if (format != Mp3Kind && !onlyFor(request.quality, "quality", "mp3"))
        return false;
    if (format != Mp3Kind && format != WmaKind && !onlyFor(request.channels, "channels", "mp3 and wma"))
        return false;
    if (format != WmaKind && !onlyFor(request.rate, "rate", "wma"))
        return false;
    if (format == Mp3Kind)
        return chooseMp3Settings(request, error);
    if (format == WmaKind)
        return chooseWmaSettings(request, encoders.WMAEncoderX1, error);
    return true;
}

// "1,3-5" -> {1, 3, 4, 5}, each within 1..count.
std::optional<QList<int>> parseTrackList(const QString& list, int count, QString* error) {
    QList<int> tracks;
    // Example "3,1-3": the parts 3 and 1-3 give {3, 1, 2}, because duplicates are skipped and
    // first appearance sets the order. "5-3", "-2" and "1-2-3" are refused, as is any end outside
    // 1..count.
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        bool okFirst = false, okLast = false;
        const int first = ends.value(0).toInt(&okFirst);
        const int last = ends.size() == 2 ? ends[1].toInt(&okLast) : first;
        if (!okFirst || (ends.size() == 2 && !okLast) || ends.size() > 2 || first < 1 || last > count || first > last) {
            *error = QStringLiteral("bad track list \"%1\" (the disc has %2 tracks)").arg(list).arg(count);
            return std::nullopt;
        }
        for (int t = first; t <= last; ++t)
            if (!tracks.contains(t))
                tracks << t;
    }
    return tracks;
}

// Ticks the asked tracks (every audio track when none is named). On failure
// returns the exit code and sets *error.
int tickTracks(DiscTracks& tracks, const QString& list, QString* error) {
    if (list.isEmpty()) {
        // With no list, every audio track is ticked and every data track unticked.
        for (int t = 1; t <= tracks.count(); ++t)
            tracks.setTicked(t, tracks.track(t).audio);
    } else if (const auto listed = parseTrackList(list, tracks.count(), error)) {
        for (int t : *listed) {
            // A listed data track is a usage error, found as the tracks are ticked one by one, and
            // it ends the whole call.
            if (!tracks.track(t).audio) {
                *error = QStringLiteral("track %1 is a data track and cannot be extracted").arg(t);
                return UsageError;
            }
            tracks.setTicked(t, true);
        }
    } else {
        return UsageError;
    }
    if (tracks.tickedTracks().isEmpty()) {
        *error = QStringLiteral("the disc has no audio track");
        return Failure;
    }
    return Success;
}

// Follows the job: a progress line on a terminal, one line per failed track.
class JobWatcher : public QObject {
public:
    JobWatcher(CdioEngine& engine, int trackCount) : engine_(engine), total_(trackCount) {
        // TrackStarted supplies the track's start and end positions, kept for the percentage; the
        // tag is shown as the track number.
        connect(&engine, &ZARivizoX::TrackStarted, this, [this](const QString&, long start, long end, int tag) {
            start_ = start;
            end_ = end;
            track_ = tag;
        });
        connect(&engine, &ZARivizoX::ExtractionStatus, this, [this](ExtractionStatusCode code, long position) {
            if (code == ExtractionStatusCode::Progress)
                progress(position);
        });
        // run() needs failed_ to stay 0 and done_ to reach the ticked count.
        connect(&engine, &ZARivizoX::TrackFinished, this, [this] { ++done_; });
        // A failed track first ends the progress line, so its error line starts at the beginning
        // of a line.
        connect(&engine, &ZARivizoX::TrackFailed, this, [this](int tag, const QString& path, const QString& reason) {
            progressLine_.end();
            printLine(stderr, QStringLiteral("sonvale-cli: track %1: %2: %3").arg(tag).arg(path, reason));
            ++failed_;
        });
        // ExtractionFinished ends loop_, which is what lets run() return.
        connect(&engine, &ZARivizoX::ExtractionFinished, &loop_, &QEventLoop::quit);
        // Ctrl+C, a closed terminal or a termination request cancel the job
        // like the window's Cancel: the interrupted track leaves no file.
        connect(&quitRequests_, &QuitRequests::requested, this, [this] {
            cancelled_ = true;
            engine_.CancelExtraction();
        });
    }
    // Runs until the job ends; true when every track was written.
    bool run() {
        // Blocks in a local event loop, so the engine's signals and quit requests are delivered
        // until ExtractionFinished arrives.
        loop_.exec();
        progressLine_.end();
        if (cancelled_)
            std::fprintf(stderr, "sonvale-cli: ripping cancelled; %d of %d tracks written\n", done_, total_);
        return failed_ == 0 && done_ == total_;
    }

private:
    void progress(long position) {
        const long length = end_ - start_;
        // Example: start 1000, end 3000 and position 2500 give 1500 * 100 / 2000 = 75 percent; a
        // zero or negative length shows 100.
        const int percent = length > 0 ? int((position - start_) * 100 / length) : 100;
        // %02d pads the track number, so track 7 reads "track 07".
        progressLine_.show(QString::asprintf("track %02d  %3d%%   (%d of %d done)", track_, percent, done_, total_));
    }

    CdioEngine& engine_;
    QEventLoop loop_;
    QuitRequests quitRequests_;
    bool cancelled_ = false;
    int total_;
    int done_ = 0;
    int failed_ = 0;
    int track_ = 0;
    long start_ = 0;
    long end_ = 0;
    ProgressLine progressLine_;
};

}  // namespace

namespace RipCommand {

int rip(const QStringList& args) {
    CommandLine commandLine(QStringLiteral("rip"), QStringLiteral("[IMAGE]"),
                            QStringLiteral("Extracts the tracks of a drive or disc image into audio files, named "
                                           "after their titles as the window names them."));
    addRipOptions(commandLine);
    int exitCode = Success;
    if (!commandLine.parse(args, &exitCode))
        return exitCode;
    RipRequest request;
    EncoderSet encoders;
    QString error;
    // Both stages report bad input as UsageError; the disc has not been touched yet.
    if (!readRequest(commandLine, request, &error) || !chooseFormatSettings(request, encoders, &error))
        return failWith(UsageError, error);
    // The output folder is made absolute and passed through SaveFolderWithSeparator before the
    // plan is built from it.
    const QString folder = SaveFolderWithSeparator(QDir(request.out).absolutePath());
    ExtractionPlan plan(encoders, request.settings, folder);
    // The plan's verdict on the settings comes before the disc is opened; a non-empty text is the
    // reason it gives.
    if (const QString refusal = plan.SettingsRefusal(); !refusal.isEmpty())
        return failWith(UsageError, refusal);

    QStringList operands = commandLine.operands();
    CdioEngine engine;
    if (const int code = DiscCommands::selectDisc(engine, commandLine, operands, &error))
        return failWith(code, error);
    // selectDisc has already taken the image, if any, out of operands, so anything left is
    // surplus.
    if (!operands.isEmpty())
        return failWith(UsageError, QStringLiteral("unexpected argument \"%1\"").arg(operands.first()));

    DiscTracks tracks;
    tracks.read(engine);
    // The title cache is loaded before tracks are ticked and queued, since the command names its
    // files after the titles.
    tracks.readTitleCache(engine.DiscId());
    if (const int code = tickTracks(tracks, request.tracks, &error))
        return failWith(code, error);

    // CheckDir is given a path inside the folder; the folder must exist afterwards, or the rip
    // stops before anything is queued.
    CheckDir(folder + QStringLiteral("log.txt"));
    if (!QDir(folder).exists())
        return failWith(Failure, QStringLiteral("cannot create the folder \"%1\"").arg(folder));

    // The encoder settings and the jitter mode go to the engine before tracks are queued and the
    // job starts.
    plan.TransferEncoderSettings(engine);
    engine.setJitterMode(request.jitter);
    // The first track that is not queued ends the command with Failure before the job is started.
    for (const ExtractionPlan::QueuedTrack& queued : plan.QueueTickedTracks(engine, tracks))
        if (queued.outcome != ExtractionPlan::QueuedTrack::Outcome::Queued)
            return failWith(Failure, QStringLiteral("track %1 could not be added for extraction").arg(queued.track));
    // Created before StartExtraction, so its connections are in place before the engine can emit
    // signals. The total is the ticked count, which run() compares done_ against.
    JobWatcher watcher(engine, int(tracks.tickedTracks().size()));
    if (!engine.StartExtraction())
        return failWith(Failure, QStringLiteral("extraction could not be started"));
    return watcher.run() ? Success : Failure;
}

}  // namespace RipCommand
