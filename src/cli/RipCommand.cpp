#include "cli/RipCommand.h"

#include "core/disc/CdioEngine.h"
#include "cli/DiscCommands.h"
#include "core/encode/EncoderObject.h"
#include "core/encode/MP3EncoderX.h"
#include "core/encode/OutputFormats.h"
#include "core/encode/OutputNaming.h"
#include "core/encode/VorbisEncoderX.h"
#include "core/encode/WMAEncoderX.h"
#include "core/files/CheckDir.h"

#include <QDir>
#include <QEventLoop>
#include <QHash>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

using DiscCli::failWith;

// Ctrl+C or a termination request: the job is cancelled like the window's
// Cancel, so the interrupted track leaves no partial file behind.
std::atomic<bool> interruptRequested{false};
extern "C" void requestInterrupt(int) { interruptRequested = true; }

struct RipOptions {
    EncoderKind format = Mp3Kind;
    int bitrate = -1;  // -1: the format's default
    QString tracks;    // "" = every audio track
    int jitter = 0;
    QString out;
};

const QHash<QString, EncoderKind> kFormats = {
    {"mp3", Mp3Kind}, {"wav", WaveKind}, {"ogg", OggVorbisKind}, {"wma", WmaKind}};

// Takes the rip options out of args; what stays is the disc choice.
std::optional<RipOptions> parseOptions(QStringList& args, QString* error) {
    RipOptions options;
    for (qsizetype i = 0; i < args.size();) {
        const QString name = args[i];
        if (!name.startsWith(QLatin1String("--")) || name == QLatin1String("--drive")) {
            i += name == QLatin1String("--drive") ? 2 : 1;
            continue;
        }
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("%1 needs a value").arg(name);
            return std::nullopt;
        }
        const QString value = args[i + 1];
        args.remove(i, 2);
        bool ok = true;
        if (name == QLatin1String("--format")) {
            ok = kFormats.contains(value);
            options.format = kFormats.value(value);
        } else if (name == QLatin1String("--bitrate")) {
            options.bitrate = value.toInt(&ok);
            ok = ok && options.bitrate >= 0;
        } else if (name == QLatin1String("--tracks")) {
            options.tracks = value;
        } else if (name == QLatin1String("--jitter")) {
            options.jitter = value.toInt(&ok);
            ok = ok && options.jitter >= 0 && options.jitter <= 2;
        } else if (name == QLatin1String("--out")) {
            options.out = value;
        } else {
            *error = QStringLiteral("unknown option %1").arg(name);
            return std::nullopt;
        }
        if (!ok) {
            *error = QStringLiteral("bad value \"%1\" for %2").arg(value, name);
            return std::nullopt;
        }
    }
    if (options.out.isEmpty()) {
        *error = QStringLiteral("--out DIR is required");
        return std::nullopt;
    }
    return options;
}

// "1,3-5" -> {1, 3, 4, 5}, each within 1..count.
std::optional<QList<int>> parseTrackList(const QString& list, int count, QString* error) {
    QList<int> tracks;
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

// The encoders the command can hand to the engine, set up as asked.
struct Encoders {
    MP3EncoderX mp3;
    VorbisEncoderX vorbis;
    WMAEncoderX wma;

    EncoderObject* configure(const RipOptions& options) {
        switch (options.format) {
        case Mp3Kind:
            mp3.setTargetBitrate(options.bitrate < 0 ? 128 : options.bitrate);
            return &mp3;
        case OggVorbisKind:
            vorbis.setTargetBitrate(options.bitrate < 0 ? 0 : options.bitrate);
            return &vorbis;
        case WmaKind:
            wma.setTargetBitrate(options.bitrate < 0 ? 128 : options.bitrate);
            wma.setSampleRateCode(5);
            wma.setStereoOutput(true);
            return &wma;
        case WaveKind:
            return nullptr;
        }
        return nullptr;
    }
};

// Follows the job: a progress line on a terminal, one line per failed track.
class JobWatcher : public QObject {
public:
    JobWatcher(CdioEngine& engine, int trackCount) : engine_(engine), total_(trackCount) {
        connect(&engine, &ZARivizoX::TrackStarted, this, [this](const QString&, long start, long end, int tag) {
            start_ = start;
            end_ = end;
            track_ = tag;
        });
        connect(&engine, &ZARivizoX::ExtractionStatus, this, [this](int code, long position) {
            if (code == 7)
                progress(position);
        });
        connect(&engine, &ZARivizoX::TrackFinished, this, [this] { ++done_; });
        connect(&engine, &ZARivizoX::TrackFailed, this, [this](int tag, const QString& path, const QString& reason) {
            endProgressLine();
            std::fprintf(stderr, "sonvale-cli: track %d: %s: %s\n", tag, qPrintable(path), qPrintable(reason));
            ++failed_;
        });
        connect(&engine, &ZARivizoX::ExtractionFinished, &loop_, &QEventLoop::quit);
        interruptCheck_.setInterval(100);
        connect(&interruptCheck_, &QTimer::timeout, this, [this] {
            if (interruptRequested.exchange(false)) {
                cancelled_ = true;
                engine_.CancelExtraction();
            }
        });
    }
    // Runs until the job ends; true when every track was written.
    bool run() {
        std::signal(SIGINT, requestInterrupt);
        std::signal(SIGTERM, requestInterrupt);
        interruptCheck_.start();
        loop_.exec();
        interruptCheck_.stop();
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        endProgressLine();
        if (cancelled_)
            std::fprintf(stderr, "sonvale-cli: ripping cancelled; %d of %d tracks written\n", done_, total_);
        return failed_ == 0 && done_ == total_;
    }

private:
    void progress(long position) {
        if (!isatty(STDERR_FILENO))
            return;
        const long length = end_ - start_;
        const int percent = length > 0 ? int((position - start_) * 100 / length) : 100;
        std::fprintf(stderr, "\rtrack %02d  %3d%%   (%d of %d done)", track_, percent, done_, total_);
        std::fflush(stderr);
        lineOpen_ = true;
    }
    void endProgressLine() {
        if (lineOpen_)
            std::fprintf(stderr, "\n");
        lineOpen_ = false;
    }

    CdioEngine& engine_;
    QEventLoop loop_;
    QTimer interruptCheck_;
    bool cancelled_ = false;
    int total_;
    int done_ = 0;
    int failed_ = 0;
    int track_ = 0;
    long start_ = 0;
    long end_ = 0;
    bool lineOpen_ = false;
};

}  // namespace

namespace RipCli {

int rip(const QStringList& arguments) {
    QStringList args = arguments;
    QString error;
    const auto options = parseOptions(args, &error);
    if (!options)
        return failWith(2, error);
    CdioEngine engine;
    if (const int code = DiscCli::selectDisc(engine, args, &error))
        return failWith(code, error);
    if (!args.isEmpty())
        return failWith(2, QStringLiteral("unexpected argument \"%1\"").arg(args.first()));

    QList<int> tracks;
    if (options->tracks.isEmpty()) {
        for (int t = 1; t <= engine.TrackCount(); ++t)
            if (engine.IsAudioTrack(t))
                tracks << t;
    } else if (const auto listed = parseTrackList(options->tracks, engine.TrackCount(), &error)) {
        tracks = *listed;
    } else {
        return failWith(2, error);
    }
    for (int t : tracks)
        if (!engine.IsAudioTrack(t))
            return failWith(2, QStringLiteral("track %1 is a data track and cannot be extracted").arg(t));
    if (tracks.isEmpty())
        return failWith(1, QStringLiteral("the disc has no audio track"));

    const QString folder = QDir(options->out).absolutePath() + QLatin1Char('/');
    CheckDir(folder + QStringLiteral("log.txt"));
    if (!QDir(folder).exists())
        return failWith(1, QStringLiteral("cannot create the folder \"%1\"").arg(folder));

    Encoders encoders;
    EncoderObject* encoder = encoders.configure(*options);
    engine.AttachEncoder(encoder);
    engine.setEncodeEnabled(encoder != nullptr);
    engine.setJitterMode(options->jitter);

    const QString extension = OutputExtension(options->format);
    const QStringList titles = DiscCli::discTitles(engine);
    ReservedNames reserved;
    engine.ClearQueue();
    for (int t : tracks) {
        const auto chosen = ChooseOutputFile(folder, SanitizeTitle(titles.value(t - 1)), extension, reserved);
        TrackTags tags;
        tags.title = chosen ? chosen->title : QString();
        tags.trackNumber = t;
        tags.trackTotal = engine.TrackCount();
        if (!chosen || !engine.QueueTrack(t, chosen->path, t, tags))
            return failWith(1, QStringLiteral("track %1 could not be added for extraction").arg(t));
    }
    JobWatcher watcher(engine, int(tracks.size()));
    if (!engine.StartExtraction())
        return failWith(1, QStringLiteral("extraction could not be started"));
    return watcher.run() ? 0 : 1;
}

}  // namespace RipCli
