#include "core/convert/ConversionJob.h"

#include "core/convert/AudioFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

QString takeBaseName(const QString& sourcePath) {
    const QString name = sourcePath.mid(sourcePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool namesSameFile(const QString& a, const QString& b) {
    const QFileInfo first(a), second(b);
    if (QDir::cleanPath(first.absoluteFilePath()).compare(QDir::cleanPath(second.absoluteFilePath()),
                                                          Qt::CaseInsensitive) == 0)
        return true;
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

QString targetPathFor(const QString& outputFolder, const QString& sourcePath, OutputFormat format) {
    const QString base = outputFolder + takeBaseName(sourcePath);
    const QString extension = formatInfo(format).extension;
    const QString target = base + extension;
    return namesSameFile(target, sourcePath) ? base + QStringLiteral(" 1") + extension : target;
}

bool FileConversion::prepareWriter(const ConverterSettings& s, const QString& source) {
    switch (s.format) {
    case OutputFormat::Mp3:
    case OutputFormat::Mp2:
        writer_.SetOutputRate(s.Frequency, s.CHANNELS);
        return true;
    case OutputFormat::Wave:
        writer_.UseWave();
        writer_.SetOutputRate(s.Frequency, s.CHANNELS);
        return true;
    case OutputFormat::WindowsMedia:
        writer_.SelectWmaProfile(s.wmaProfile);
        reader_.OpenSource(source);
        if (reader_.LastResult() < 0)
            return false;
        writer_.SetInputFormat(reader_.SourceSampleRate(), reader_.SourceChannels());
        reader_.CloseFile();
        return true;
    case OutputFormat::OggVorbis:
        return true;
    default:
        // The formats whose writer call carries all their settings make it
        // again for each file.
        ConverterPanel::applyToWriter(writer_, s);
        return true;
    }
}

ConversionResult FileConversion::convertNext(const ConverterSettings& settings, const QString& outputFolder,
                                             const QString& source, bool deleteSource, const ProgressStep& progress) {
    ConversionResult result;
    if (!prepareWriter(settings, source)) {
        result.outcome = ConversionOutcome::RunEnds;
        return result;
    }
    result.target = targetPathFor(outputFolder, source, settings.format);
    result.outcome = convertFile(source, result.target, progress);
    if (result.outcome == ConversionOutcome::Converted && deleteSource)
        result.sourceDeleted = QFile::remove(source);
    return result;
}

ConversionOutcome FileConversion::convertFile(const QString& source, const QString& target,
                                              const ProgressStep& progress) {
    progress(0);
    reader_.OpenSource(source);
    if (reader_.LastResult() < 0) {
        progress(0);
        return ConversionOutcome::NotConverted;
    }
    writer_.CreateTarget(target);
    if (writer_.LastResult() < 0) {
        reader_.CloseFile();
        progress(0);
        return ConversionOutcome::NotConverted;
    }
    writer_.SetInputFormat(reader_.SourceSampleRate(), reader_.SourceChannels());

    const int blockSize = int(std::nearbyint(reader_.SourceSampleRate() / 10.0));
    const int duration = reader_.SourceDuration();
    const int valuesPerSecond = reader_.ValuesPerSecond();
    double secondsDone = 0;
    bool cancelled = false;
    for (;;) {
        const std::vector<int16_t> block = reader_.ReadSamples(blockSize);
        if (block.empty())
            break;
        writer_.WriteSamples(block);
        if (valuesPerSecond > 0)
            secondsDone = std::min(secondsDone + double(block.size()) / valuesPerSecond, double(duration));
        const int percent = duration > 0 ? int(std::nearbyint(secondsDone * 100 / duration)) : 0;
        if (!progress(percent)) {
            cancelled = true;
            break;
        }
    }

    ConversionOutcome outcome;
    if (cancelled || reader_.ReadFailed()) {
        writer_.AbandonTarget();
        outcome = cancelled ? ConversionOutcome::Cancelled : ConversionOutcome::NotConverted;
    } else {
        progress(100);
        outcome = writer_.CloseFile() ? ConversionOutcome::Converted : ConversionOutcome::NotConverted;
    }
    reader_.CloseFile();
    progress(0);
    return outcome;
}
