/*
 * Runs the convert command. readOptions turns the parsed command line into ConverterSettings,
 * checked against the chosen format's Rule. ConvertRun then starts up to --jobs threads that claim
 * source files by index from a shared atomic counter, each with its own AudioFile reader,
 * AudioFile writer and FileConversion. Results are reported under one mutex, which also guards the
 * counters and the progress line, while the main thread redraws progress until every worker has
 * signalled that it finished. A QuitRequests object made in convert() stops workers from claiming
 * more files and is consulted through the callback passed to each conversion.
 */
#include "cli/ConvertCommand.h"

#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "core/convert/AudioFile.h"
#include "core/convert/ConversionJob.h"
#include "core/convert/ConverterFormats.h"
#include "core/startup/QuitRequests.h"

#include <QDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace ConverterPanel;

struct ConvertOptions {
    ConverterSettings settings;
    QString outputFolder;  // ends with "/"
    // Operands keep the order they were given in, with duplicates dropped, so the same file is
    // never converted twice.
    QStringList sources;
    bool deleteSource = false;
    // At least 1; the number of worker threads is this value capped at the number of sources.
    int jobs = 1;
};

// The panel's defaults for the format, changed by the options given; the
// options a format's panel does not offer are refused.
std::optional<ConvertOptions> readOptions(const CommandLine& commandLine, QString* error) {
    ConvertOptions options;
    const auto format = outputFormatByName(commandLine.value("format"));
    if (!format) {
        *error = QStringLiteral("unknown format \"%1\"").arg(commandLine.value("format"));
        return std::nullopt;
    }
    ConverterSettings& s = options.settings;
    s.format = *format;
    const Rule& rule = ruleFor(s.format);
    const QString name = formatInfo(s.format).shortName;
    // Parses an option as a whole number and sets *error when that fails; callers return at once
    // on false.
    const auto number = [&](const char* option, int* value) {
        bool ok = false;
        *value = commandLine.value(option).toInt(&ok);
        if (!ok)
            *error = QStringLiteral("--%1 needs a number").arg(option);
        return ok;
    };

    if (commandLine.isSet("frequency")) {
        // Only two lists exist: a rule that offers Four uses that list, and every other rule is
        // checked against Eight.
        const FrequencyList list = rule.frequencies == FrequencyList::Four ? FrequencyList::Four : FrequencyList::Eight;
        if (!rule.frequencyEnabled) {
            *error = QStringLiteral("--frequency does not apply to %1").arg(name);
            return std::nullopt;
        }
        if (!number("frequency", &s.Frequency))
            return std::nullopt;
        if (!frequencyListHolds(list, s.Frequency)) {
            QStringList offered;
            // frequencyAt yields positive frequencies until the list ends, so this loop collects
            // every offered value for the error text.
            for (int position = 0; frequencyAt(list, position) > 0; ++position)
                offered << QString::number(frequencyAt(list, position));
            *error = QStringLiteral("%1 takes --frequency %2").arg(name, offered.join(", "));
            return std::nullopt;
        }
    }
    // A mono-only format gets one channel even when --channels is not given.
    if (rule.channels == ChannelOptions::MonoOnly)
        s.CHANNELS = 1;
    if (commandLine.isSet("channels")) {
        int channels = 0;
        if (!number("channels", &channels))
            return std::nullopt;
        // Mp3 accepts --channels whatever its rule says, and a mono-only format accepts only 1.
        // The value must then still be 1 or 2, so --channels 3 fails even where channels are
        // offered.
        const bool offered = rule.channels == ChannelOptions::BothEnabled || s.format == OutputFormat::Mp3 ||
                             (rule.channels == ChannelOptions::MonoOnly && channels == 1);
        if (!offered || (channels != 1 && channels != 2)) {
            *error = QStringLiteral("%1 does not take --channels %2").arg(name).arg(channels);
            return std::nullopt;
        }
        s.CHANNELS = channels;
    }
    if (commandLine.isSet("bits")) {
        int bits = 0;
        if (!number("bits", &bits))
            return std::nullopt;
        int code = 0;
        // Finds the first code from 1 to 4 whose bit count under the rule equals the request; code
        // 0 means no code matched. The code is stored, not the bit count.
        for (int c = 1; c <= 4 && code == 0; ++c)
            if (bitsOfCode(rule.bits, c) == bits)
                code = c;
        if (code == 0) {
            *error = QStringLiteral("%1 does not take --bits %2").arg(name).arg(bits);
            return std::nullopt;
        }
        (s.format == OutputFormat::G723 ? s.G723Bits : s.G726Bits) = code;
    }
    if (commandLine.isSet("profile")) {
        if (s.format != OutputFormat::WindowsMedia || !number("profile", &s.wmaProfile) || s.wmaProfile < 1 ||
            s.wmaProfile > WmaProfileCount) {
            *error = QStringLiteral("--profile takes 1 to 33 and applies to wma only");
            return std::nullopt;
        }
    }
    s.ACMFileName = commandLine.value("sample");
    // Both sides must agree: acm without --sample fails, and so does --sample with any other
    // format.
    if ((s.format == OutputFormat::Acm) != commandLine.isSet("sample")) {
        *error = QStringLiteral("--sample FILE is needed for acm, and for acm only");
        return std::nullopt;
    }

    // Defaults to QThread's count of cores. A --jobs value that is not a number, or is 0 or less,
    // is refused.
    options.jobs = QThread::idealThreadCount();
    if (commandLine.isSet("jobs") && (!number("jobs", &options.jobs) || options.jobs < 1)) {
        *error = QStringLiteral("--jobs needs a number of at least 1");
        return std::nullopt;
    }
    options.outputFolder = commandLine.value("out");
    if (options.outputFolder.isEmpty()) {
        *error = QStringLiteral("--out DIR is required");
        return std::nullopt;
    }
    if (!options.outputFolder.endsWith('/'))
        options.outputFolder += '/';
    options.deleteSource = commandLine.isSet("delete-source");
    for (const QString& source : commandLine.operands())
        if (!options.sources.contains(source))
            options.sources << source;
    if (options.sources.isEmpty()) {
        *error = QStringLiteral("no FILE to convert");
        return std::nullopt;
    }
    return options;
}

// The files of one command, converted by several workers at once. Each
// worker has its own reader and writer.
class ConvertRun {
public:
    ConvertRun(const ConvertOptions& options, const QuitRequests& interrupt)
        : options_(options), interrupt_(interrupt) {}

    // True when every file was converted.
    bool run() {
        // Never more threads than files: two sources with --jobs 8 start two workers.
        // showProgressUntilDone computes the same count, so the two must stay equal.
        const int workers = std::min<int>(options_.jobs, int(options_.sources.size()));
        std::vector<std::thread> threads;
        for (int i = 0; i < workers; ++i)
            threads.emplace_back([this] { work(); });
        // The main thread waits here while the workers run; the joins afterwards only collect
        // threads that have already signalled.
        showProgressUntilDone();
        for (std::thread& thread : threads)
            thread.join();
        progressLine_.end();
        if (interrupt_.wasRequested())
            std::fprintf(stderr, "sonvale-cli: converting cancelled; %d of %d files converted\n", converted_.load(),
                         int(options_.sources.size()));
        // A cancelled or failed file leaves converted_ short of the source count, so the run then
        // returns false.
        return converted_ == int(options_.sources.size());
    }

private:
    void work() {
        AudioFile reader, writer;
        QString reason;
        // Each AudioFile error overwrites reason with its text and code, so the message reported
        // is the last error raised during that file. reason is cleared before each file.
        const auto remember = [&reason](AudioFile& from) {
            QObject::connect(&from, &AudioFile::AudioFileError, [&reason, &from](int code) {
                reason = QStringLiteral("%1 (error %2)").arg(from.LastErrorText()).arg(code);
            });
        };
        remember(reader);
        remember(writer);
        applyToWriter(writer, options_.settings);
        FileConversion conversion(reader, writer);
        // next_++ hands each index to exactly one worker. A worker stops once its index passes the
        // end of the list or a quit has been requested, and this test also runs before the first
        // file.
        for (int index = next_++; index < options_.sources.size() && !interrupt_.wasRequested(); index = next_++) {
            const QString& source = options_.sources[index];
            reason.clear();
            const ConversionResult result = conversion.convertNext(
                options_.settings, options_.outputFolder, source, options_.deleteSource,
                [this](int) { return !interrupt_.wasRequested(); });
            report(source, result, reason);
        }
        // Called once per worker, whatever made it stop, so showProgressUntilDone counts workers
        // rather than files.
        finishedWorker();
    }

    void report(const QString& source, const ConversionResult& result, const QString& reason) {
        std::lock_guard<std::mutex> guard(outputLock_);
        // The progress line is ended before any output, so a result never lands in the middle of
        // it.
        progressLine_.end();
        switch (result.outcome) {
        case ConversionOutcome::Converted:
            ++converted_;
            printLine(stdout, result.target);
            // Flushed after each file, so a program reading the pipe gets each target as soon as
            // it is reported.
            std::fflush(stdout);
            break;
        // A cancelled file counts toward done_ but is neither converted nor failed, and prints
        // nothing.
        case ConversionOutcome::Cancelled:
            break;
        default:
            printLine(stderr, QStringLiteral("sonvale-cli: %1: %2")
                                  .arg(source, reason.isEmpty() ? QStringLiteral("not converted") : reason));
            ++failed_;
        }
        ++done_;
    }

    void finishedWorker() {
        std::lock_guard<std::mutex> guard(outputLock_);
        ++finishedWorkers_;
        // Notified under the lock, so the waiting main thread re-checks finishedWorkers_ at once
        // instead of waiting out its 250 ms timeout.
        wake_.notify_all();
    }

    void showProgressUntilDone() {
        const int workers = std::min<int>(options_.jobs, int(options_.sources.size()));
        std::unique_lock<std::mutex> lock(outputLock_);
        while (finishedWorkers_ < workers) {
            // The timeout doubles as the redraw interval: about four progress updates a second,
            // each drawn only while a worker is still running.
            wake_.wait_for(lock, std::chrono::milliseconds(250));
            if (finishedWorkers_ < workers)
                progressLine_.show(QStringLiteral("%1 of %2 files done, %3 failed")
                                       .arg(done_)
                                       .arg(options_.sources.size())
                                       .arg(failed_));
        }
    }

    const ConvertOptions& options_;
    const QuitRequests& interrupt_;
    std::atomic<int> next_{0};
    std::atomic<int> converted_{0};
    std::mutex outputLock_;
    std::condition_variable wake_;
    // done_, failed_ and finishedWorkers_ are read and written only under outputLock_; converted_
    // is atomic.
    int done_ = 0;
    int failed_ = 0;
    int finishedWorkers_ = 0;
    ProgressLine progressLine_;  // used with outputLock_ held
};

void addConvertOptions(CommandLine& commandLine) {
    commandLine.addValueOption("format", "NAME|POS",
                               "mp3, mp2, wav, ogg, wma, acm, adpcm, vox, gsm, g723, g726, dsp, ulaw, or 0 to 12 "
                               "(required).");
    commandLine.addValueOption("frequency", "HZ",
                               "Sampling frequency in Hz, where the format offers a choice (default 44100).");
    commandLine.addValueOption("channels", "N", "1 (mono) or 2 (stereo, the default).");
    commandLine.addValueOption("bits", "N", "Bits a sample: g723 3 or 5, g726 2 to 5 (default 5).");
    commandLine.addValueOption("profile", "N", "Windows Media profile, 1 to 33 (default 28).");
    commandLine.addValueOption("sample", "FILE", "acm: the WAVE file whose codec, rate and channels the output takes.");
    commandLine.addFlagOption("delete-source", "Delete each source once its output is complete.");
    commandLine.addValueOption("jobs", "N", "Files converted at once (default: the number of cores).");
    commandLine.addValueOption("out", "DIR", "Output folder (made when missing; required).");
}

}  // namespace

namespace ConvertCommand {

int convert(const QStringList& args) {
    CommandLine commandLine(QStringLiteral("convert"), QStringLiteral("FILE..."),
                       QStringLiteral("Converts audio files like the File Converter."));
    addConvertOptions(commandLine);
    int exitCode = Success;
    if (!commandLine.parse(args, &exitCode))
        return exitCode;
    // Checked before readOptions, whose lookup would otherwise report the missing value as an
    // unknown format.
    if (!commandLine.isSet("format"))
        return failWith(UsageError, QStringLiteral("--format is required"));
    QString error;
    const std::optional<ConvertOptions> options = readOptions(commandLine, &error);
    if (!options)
        return failWith(UsageError, error);
    // Made once, before any worker starts.
    QDir().mkpath(options->outputFolder);

    // Ctrl+C, a closed terminal or a termination request cancels: finished
    // files stay, unfinished ones leave nothing.
    const QuitRequests interrupt;
    ConvertRun run(*options, interrupt);
    return run.run() ? Success : Failure;
}

}  // namespace ConvertCommand
