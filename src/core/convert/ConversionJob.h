#pragma once
// Converting one source file with the converter's settings: the writer's
// set-up for the file, the output's name, the block loop with progress and
// cancelling, and deleting the source after a complete output. The window
// runs it per list entry, the command line per file on its worker threads.
#include "core/convert/ConverterFormats.h"

#include <QString>
#include <functional>

class AudioFile;

// The source's file name without folder and extension (the last "." and
// what follows; a name without "." is taken whole).
QString takeBaseName(const QString& sourcePath);
// Output folder + base name + the format's extension; when that names the
// source itself (letter case ignored), " 1" goes before the extension. An
// empty folder gives a path relative to the current folder.
QString targetPathFor(const QString& outputFolder, const QString& sourcePath, OutputFormat format);
// Whether two paths name the same file: equal but for letter case once made
// absolute, or the same file on disk.
bool namesSameFile(const QString& a, const QString& b);

enum class ConversionOutcome {
    Converted,     // the output is complete and has its name
    NotConverted,  // the source or the output could not be opened, or a step failed
    Cancelled,     // stopped by the caller; nothing of the output stays
    RunEnds,       // Windows Media: the source cannot be opened, which ends the run
};

struct ConversionResult {
    ConversionOutcome outcome = ConversionOutcome::NotConverted;
    QString target;
    bool sourceDeleted = false;
};

// Called with the progress in percent: 0 at the start, after each block,
// 100 when the output is being closed, 0 at the end. Its result after a
// block says whether to go on; false cancels the file.
using ProgressStep = std::function<bool(int percent)>;

class FileConversion {
public:
    FileConversion(AudioFile& reader, AudioFile& writer) : reader_(reader), writer_(writer) {}

    // One file of the run: tells the writer the format for this file, names
    // the output, converts, and deletes the source when asked and the output
    // is complete.
    ConversionResult convertNext(const ConverterSettings& settings, const QString& outputFolder,
                                 const QString& source, bool deleteSource, const ProgressStep& progress);

    // Source to target with the writer's current format.
    ConversionOutcome convertFile(const QString& source, const QString& target, const ProgressStep& progress);

private:
    // The per-file writer call of each format; false when the run ends.
    bool prepareWriter(const ConverterSettings& settings, const QString& source);

    AudioFile& reader_;
    AudioFile& writer_;
};
