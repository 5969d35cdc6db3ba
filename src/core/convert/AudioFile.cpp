#include "core/convert/AudioFile.h"

#include "core/codecs/CodecModule.h"
#include "core/convert/EncodedSink.h"
#include "core/convert/PcmConverter.h"
#include "core/convert/PendingFile.h"
#include "core/convert/SourceDecoder.h"

#include <QFile>
#include <cmath>

namespace {

using namespace AudioFileCode;

[[noreturn]] void refuse(const QString& text) { throw AudioFileFailure{SettingRefused, text}; }

}  // namespace

AudioFile::AudioFile(QObject* parent) : QObject(parent) {}

AudioFile::~AudioFile() { dropTarget(); }

void AudioFile::report(const AudioFileFailure& failure) {
    lastErrorText_ = failure.text.isEmpty() ? audioFileErrorMeaning(failure.code) : failure.text;
    emit AudioFileError(failure.code);
}

bool AudioFile::CloseFile() {
    closeSource();
    return finishTarget();
}

// ---- Reader ----

void AudioFile::OpenSource(const QString& path) {
    closeSource();
    try {
        source_ = codecModuleFor(SourceNoDecoder).openSource(path);
        lastResult_ = 0;
    } catch (const AudioFileFailure& failure) {
        lastResult_ = -failure.code;
        report(failure);
    }
}

void AudioFile::closeSource() {
    source_.reset();
    readFailed_ = false;
}

std::vector<int16_t> AudioFile::ReadSamples(int count) {
    if (!source_ || readFailed_) {
        if (!source_)
            report({NotReady, QStringLiteral("no source is open")});
        return {};
    }
    try {
        return source_->read(count);
    } catch (const AudioFileFailure& failure) {
        readFailed_ = true;
        report(failure);
        return {};
    }
}

int AudioFile::SourceSampleRate() const { return source_ ? source_->sampleRate() : 0; }
int AudioFile::SourceChannels() const { return source_ ? source_->channels() : 0; }
int AudioFile::SourceDuration() const { return source_ ? int(std::ceil(source_->durationSeconds())) : 0; }

// ---- Writer: the output file ----

void AudioFile::CreateTarget(const QString& path) {
    dropTarget();
    try {
        AudioFileFailure failure;
        std::optional<PendingFile> pending = PendingFile::create(path, &failure);
        if (!pending)
            throw failure;
        pending_ = std::make_unique<PendingFile>(*pending);
        sink_ = makeSink(format_, mp3_, pending_->temporaryPath());
        lastResult_ = 0;
    } catch (const AudioFileFailure& failure) {
        dropTarget();
        lastResult_ = -failure.code;
        report(failure);
    }
}

void AudioFile::SetInputFormat(int sampleRate, int channels) {
    converter_.reset();
    if (!sink_)
        return;
    try {
        converter_ = codecModuleFor(EncodeFailed)
                         .makeConverter(sampleRate, channels, format_.outputRate(), format_.outputChannels());
        inputChannels_ = channels;
    } catch (const AudioFileFailure& failure) {
        targetFailed_ = true;
        report(failure);
    }
}

void AudioFile::WriteSamples(const std::vector<int16_t>& block) {
    if (targetFailed_ || block.empty())
        return;
    if (!sink_ || !converter_) {
        report({NotReady, QStringLiteral("no output is open, or its input format is not set")});
        return;
    }
    try {
        const std::vector<int16_t>& out = converter_->convert(block.data(), int(block.size()) / inputChannels_);
        sink_->write(out.data(), int(out.size()) / converter_->outChannels());
    } catch (const AudioFileFailure& failure) {
        targetFailed_ = true;
        report(failure);
    }
}

bool AudioFile::finishTarget() {
    if (!sink_)
        return true;
    if (targetFailed_ || !converter_) {
        if (!targetFailed_)
            report({NotReady, QStringLiteral("the output's input format was never set")});
        dropTarget();
        return false;
    }
    try {
        const std::vector<int16_t>& rest = converter_->convert(nullptr, 0);
        if (!rest.empty())
            sink_->write(rest.data(), int(rest.size()) / converter_->outChannels());
        sink_->finish();
        sink_.reset();
        AudioFileFailure failure;
        if (!pending_->commit(&failure)) {
            pending_.reset();
            throw failure;
        }
        pending_.reset();
        converter_.reset();
        return true;
    } catch (const AudioFileFailure& failure) {
        report(failure);
        dropTarget();
        return false;
    }
}

void AudioFile::AbandonTarget() { dropTarget(); }

void AudioFile::dropTarget() {
    sink_.reset();
    converter_.reset();
    if (pending_)
        pending_->discard();
    pending_.reset();
    targetFailed_ = false;
}

QString AudioFile::PartialPath() const { return pending_ ? pending_->temporaryPath() : QString(); }

// ---- Writer: the output format ----

QString AudioFile::FormatText() const { return format_.describe(mp3_); }

// Takes the format when its encoder accepts it; otherwise reports why and
// keeps the format it had.
void AudioFile::setFormat(const WriterFormat& format) {
    try {
        checkEncoderAccepts(format);
        if (format.codec == WriterCodec::Vorbis && !vorbisAccepts(format.vorbis))
            refuse(QStringLiteral("libvorbis refuses these Ogg Vorbis settings"));
        format_ = format;
    } catch (const AudioFileFailure& failure) {
        report(failure);
    }
}

void AudioFile::UseMp3() {
    WriterFormat f = format_;
    f.codec = WriterCodec::Mp3;
    setFormat(f);
}

void AudioFile::UseWave() {
    WriterFormat f = format_;
    f.codec = WriterCodec::Wave;
    setFormat(f);
}

void AudioFile::SetMp2(int sampleRate, int kbps, int channels) {
    WriterFormat f = format_;
    f.codec = WriterCodec::Mp2;
    f.sampleRate = sampleRate;
    f.mp2Kbps = kbps;
    f.channels = channels;
    setFormat(f);
}

void AudioFile::SetVorbis() {
    WriterFormat f = format_;
    f.codec = WriterCodec::Vorbis;
    setFormat(f);
}

void AudioFile::SetVorbis(int sampleRate, int channels, int bitrate) {
    WriterFormat f = format_;
    f.codec = WriterCodec::Vorbis;
    f.vorbis = VorbisSettings{sampleRate, channels, bitrate, -1, -1, -1, false};
    setFormat(f);
}

void AudioFile::SetVorbis(int sampleRate, int channels, int bitrate, int minBitrate, int maxBitrate) {
    WriterFormat f = format_;
    f.codec = WriterCodec::Vorbis;
    f.vorbis = VorbisSettings{sampleRate, channels, bitrate, minBitrate, maxBitrate, -1, true};
    setFormat(f);
}

void AudioFile::SetVorbis(int sampleRate, int channels, int bitrate, int minBitrate, int maxBitrate,
                          int16_t& quality) {
    WriterFormat f = format_;
    f.codec = WriterCodec::Vorbis;
    f.vorbis = VorbisSettings{sampleRate, channels, bitrate, minBitrate, maxBitrate, quality, false};
    setFormat(f);
}

void AudioFile::SelectWmaProfile(int n) {
    if (n < 1 || n > WmaProfileCount) {
        report({SettingRefused, QStringLiteral("there is no Windows Media profile %1").arg(n)});
        return;
    }
    WriterFormat f = format_;
    f.codec = WriterCodec::Wma;
    f.wmaProfileNumber = n;
    setFormat(f);
}

void AudioFile::SetOutputRate(int sampleRate, int channels) {
    WriterFormat f = format_;
    f.sampleRate = sampleRate;
    f.channels = channels;
    setFormat(f);
}

void AudioFile::SetMsAdpcm(int sampleRate, int channels) {
    WriterFormat f = format_;
    f.codec = WriterCodec::MsAdpcm;
    f.sampleRate = sampleRate;
    f.channels = channels;
    setFormat(f);
}

void AudioFile::SetVox(int sampleRate) {
    WriterFormat f = format_;
    f.codec = WriterCodec::Vox;
    f.sampleRate = sampleRate;
    setFormat(f);
}

void AudioFile::SetGsm(int sampleRate) {
    WriterFormat f = format_;
    f.codec = WriterCodec::Gsm;
    f.sampleRate = sampleRate;
    setFormat(f);
}

void AudioFile::SetG723(int sampleRate, int bitsCode) {
    if (bitsCode != 1 && bitsCode != 2) {
        report({SettingRefused, QStringLiteral("G.723 has no bits code %1").arg(bitsCode)});
        return;
    }
    WriterFormat f = format_;
    f.codec = WriterCodec::G723;
    f.sampleRate = sampleRate;
    f.adpcmBits = bitsCode == 1 ? 3 : 5;
    setFormat(f);
}

void AudioFile::SetG726(int sampleRate, int bitsCode) {
    if (bitsCode < 1 || bitsCode > 4) {
        report({SettingRefused, QStringLiteral("G.726 has no bits code %1").arg(bitsCode)});
        return;
    }
    WriterFormat f = format_;
    f.codec = WriterCodec::G726;
    f.sampleRate = sampleRate;
    f.adpcmBits = bitsCode + 1;
    setFormat(f);
}

void AudioFile::SetTrueSpeech() {
    WriterFormat f = format_;
    f.codec = WriterCodec::TrueSpeech;
    setFormat(f);
}

void AudioFile::SetMuLaw(int code, int sampleRate, int channels) {
    if (code != 3) {
        report({SettingRefused, QStringLiteral("u-law form %1 is not written; 3 (raw) is").arg(code)});
        return;
    }
    WriterFormat f = format_;
    f.codec = WriterCodec::MuLaw;
    f.sampleRate = sampleRate;
    f.channels = channels;
    setFormat(f);
}

void AudioFile::UseAcmFormatOf(const QString& samplePath) {
    // The format becomes ACM even when the sample is unusable, so that a
    // conversion reports the sample (in CreateTarget) instead of writing
    // another format; FormatText says what is wrong.
    format_.codec = WriterCodec::AcmSample;
    try {
        format_.acm = codecModuleFor(SampleUnusable).readSampleFormat(samplePath);
        if (format_.acm.encodable)
            checkEncoderAccepts(format_);
    } catch (const AudioFileFailure& failure) {
        if (failure.code == SampleUnusable) {
            format_.acm = AcmSampleFormat{};
            format_.acm.path = samplePath;
        } else {
            format_.acm.encodable = false;
        }
        lastErrorText_ = failure.text;
    }
}
