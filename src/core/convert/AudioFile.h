#pragma once
#include "core/convert/AudioFileError.h"
#include "core/convert/Mp3Settings.h"
#include "core/convert/WriterFormat.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class EncodedSink;
class PcmConverter;
class PendingFile;
class SourceDecoder;

// The audio file component. One instance is used either as a reader
// (OpenSource, ReadSamples, the Source* facts) or as a writer (the output
// format operations, CreateTarget, WriteSamples). Failures are reported
// through the AudioFileError signal with a code of AudioFileCode;
// LastResult holds the negated code of a failed open.
//
// The writer keeps its output format between files. Its output is written
// under a temporary name and gets its real name in CloseFile only when it is
// complete; an existing file is never replaced.
class AudioFile : public QObject {
    Q_OBJECT
public:
    explicit AudioFile(QObject* parent = nullptr);
    ~AudioFile() override;

    // ---- Both ----
    int LastResult() const { return lastResult_; }
    // Reader: closes the source. Writer: completes the output and gives it
    // its name; true when the output is complete (or none was open).
    bool CloseFile();
    bool StartFlag = false;
    // The last failure in words, for logs and the command line.
    QString LastErrorText() const { return lastErrorText_; }

    // ---- Reader ----
    void OpenSource(const QString& path);
    // The next values (whole sample frames, at most `count` values); empty
    // at the end of the source and after a failure (then ReadFailed()).
    std::vector<int16_t> ReadSamples(int count);
    bool ReadFailed() const { return readFailed_; }
    int SourceSampleRate() const;
    int SourceChannels() const;
    // Whole seconds, a started second counting as one.
    int SourceDuration() const;
    int ValuesPerSecond() const { return SourceSampleRate() * SourceChannels(); }

    // ---- Writer ----
    void CreateTarget(const QString& path);
    void SetInputFormat(int sampleRate, int channels);
    void WriteSamples(const std::vector<int16_t>& block);
    // Gives up the output being written: nothing of it stays.
    void AbandonTarget();
    // The temporary file the output is written to; "" when none is open.
    QString PartialPath() const;

    QString FormatText() const;
    void UseMp3();
    ::Mp3Settings& Mp3Settings() { return mp3_; }
    void UseWave();
    void SetMp2(int sampleRate, int kbps, int channels);
    // Without arguments: the writer's current Vorbis settings.
    void SetVorbis();
    void SetVorbis(int sampleRate, int channels, int bitrate);
    void SetVorbis(int sampleRate, int channels, int bitrate, int minBitrate, int maxBitrate);
    // `quality` in hundredths (300 is quality 3); with a quality the bit
    // rates are not used.
    void SetVorbis(int sampleRate, int channels, int bitrate, int minBitrate, int maxBitrate, int16_t& quality);
    void SelectWmaProfile(int n);
    void SetOutputRate(int sampleRate, int channels);
    void SetMsAdpcm(int sampleRate, int channels);
    void SetVox(int sampleRate);
    void SetGsm(int sampleRate);
    // bitsCode 1 = 3 bits (24 kbit/s), 2 = 5 bits (40 kbit/s).
    void SetG723(int sampleRate, int bitsCode);
    // bitsCode 1..4 = 2..5 bits (16 to 40 kbit/s).
    void SetG726(int sampleRate, int bitsCode);
    void SetTrueSpeech();
    // `code` 3: raw u-law without a header, the only form written.
    void SetMuLaw(int code, int sampleRate, int channels);
    void UseAcmFormatOf(const QString& samplePath);

    const WriterFormat& Format() const { return format_; }

signals:
    void AudioFileError(int code);

private:
    void report(const AudioFileFailure& failure);
    void setFormat(const WriterFormat& format);
    void closeSource();
    bool finishTarget();
    void dropTarget();

    int lastResult_ = 0;
    QString lastErrorText_;

    std::unique_ptr<SourceDecoder> source_;
    bool readFailed_ = false;

    WriterFormat format_;
    ::Mp3Settings mp3_;
    std::unique_ptr<PendingFile> pending_;
    std::unique_ptr<EncodedSink> sink_;
    std::unique_ptr<PcmConverter> converter_;
    int inputChannels_ = 0;
    bool targetFailed_ = false;
};
