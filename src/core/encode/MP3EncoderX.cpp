#include "core/encode/MP3EncoderX.h"

#include "core/encode/OutputFile.h"

#include <lame/lame.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kCdSampleRate = 44100;
constexpr int kNormalLameQuality = 5;
constexpr int kStudioLameQuality = 2;
constexpr std::size_t kFramesPerCall = 8192;

struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
using LamePtr = std::unique_ptr<lame_global_flags, LameCloser>;

[[noreturn]] void reject(const QString& reason) {
    throw EncoderError(("MP3: " + reason).toStdString());
}

MPEG_mode lameMode(int channelMode) {
    switch (channelMode) {
    case MP3EncoderX::Stereo: return STEREO;
    case MP3EncoderX::JointStereo: return JOINT_STEREO;
    case MP3EncoderX::Mono: return MONO;
    case MP3EncoderX::DualChannel: return DUAL_CHANNEL;
    }
    reject(QString("channel mode %1 is not one of 0 to 3").arg(channelMode));
}

int lameQuality(int qualityLevel) {
    switch (qualityLevel) {
    case MP3EncoderX::StudioQuality: return kStudioLameQuality;
    case MP3EncoderX::NormalQuality: return kNormalLameQuality;
    }
    reject(QString("quality level %1 is neither 0 (studio) nor 1 (normal)").arg(qualityLevel));
}

void applyAuxiliaryMode(lame_global_flags* lame, int mode) {
    if (mode < 0 || mode > (MP3EncoderX::CopyrightFlag | MP3EncoderX::CrcProtection))
        reject(QString("auxiliary mode %1 is not a sum of 1 (copyright) and 2 (CRC)").arg(mode));
    lame_set_copyright(lame, (mode & MP3EncoderX::CopyrightFlag) ? 1 : 0);
    lame_set_error_protection(lame, (mode & MP3EncoderX::CrcProtection) ? 1 : 0);
}

// ID3v2 text frames in UTF-16 with a byte order mark, so any title survives.
void setId3Text(lame_global_flags* lame, const char* frameId, const QString& text) {
    if (text.isEmpty())
        return;
    std::vector<unsigned short> utf16{0xFEFF};
    for (QChar c : text)
        utf16.push_back(c.unicode());
    utf16.push_back(0);
    id3tag_set_textinfo_utf16(lame, frameId, utf16.data());
}

void setId3Tags(lame_global_flags* lame, const TrackTags& tags) {
    id3tag_init(lame);
    id3tag_add_v2(lame);
    id3tag_v2_only(lame);
    setId3Text(lame, "TIT2", tags.title);
    QString track = QString::number(tags.trackNumber);
    if (tags.trackTotal > 0)
        track += "/" + QString::number(tags.trackTotal);
    setId3Text(lame, "TRCK", track);
    setId3Text(lame, "TALB", tags.album);
    setId3Text(lame, "TPE1", tags.artist);
    setId3Text(lame, "TYER", tags.year);
    setId3Text(lame, "TCON", tags.genre);
}

LamePtr configuredLame(const MP3EncoderX::Settings& settings, const TrackTags& tags) {
    LamePtr lame(lame_init());
    if (!lame)
        reject("LAME could not be started");
    lame_set_in_samplerate(lame.get(), kCdSampleRate);
    lame_set_out_samplerate(lame.get(), kCdSampleRate);
    lame_set_num_channels(lame.get(), 2);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), settings.targetBitrate);
    lame_set_mode(lame.get(), lameMode(settings.channelMode));
    lame_set_quality(lame.get(), lameQuality(settings.qualityLevel));
    applyAuxiliaryMode(lame.get(), settings.auxiliaryMode);
    lame_set_bWriteVbrTag(lame.get(), 1);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    setId3Tags(lame.get(), tags);
    if (lame_init_params(lame.get()) < 0)
        reject("LAME does not accept these settings");
    // LAME moves an unknown bit rate to the nearest one it knows; an
    // unknown rate is refused instead, so the file is what was asked for.
    if (lame_get_brate(lame.get()) != settings.targetBitrate)
        reject(QString("%1 kbit/s is not an MPEG-1 Layer 3 bit rate").arg(settings.targetBitrate));
    return lame;
}

class Mp3Session : public EncoderSession {
public:
    Mp3Session(LamePtr lame, const QString& path) : lame_(std::move(lame)), file_(path) {
        writeId3v2Tag();
    }

    void write(const int16_t* interleavedStereo, std::size_t frames) override {
        while (frames > 0) {
            const std::size_t chunk = std::min(frames, kFramesPerCall);
            buffer_.resize(chunk * 5 / 4 + 7200);
            const int bytes = lame_encode_buffer_interleaved(
                lame_.get(), const_cast<short*>(interleavedStereo), static_cast<int>(chunk),
                buffer_.data(), static_cast<int>(buffer_.size()));
            if (bytes < 0)
                reject(QString("LAME failed to encode (error %1)").arg(bytes));
            file_.write(buffer_.data(), static_cast<std::size_t>(bytes));
            interleavedStereo += chunk * 2;
            frames -= chunk;
        }
    }

    void finish() override {
        buffer_.resize(7200);
        const int bytes = lame_encode_flush(lame_.get(), buffer_.data(), static_cast<int>(buffer_.size()));
        if (bytes < 0)
            reject(QString("LAME failed to finish (error %1)").arg(bytes));
        file_.write(buffer_.data(), static_cast<std::size_t>(bytes));
        writeInfoFrame();
        file_.complete();
    }

    QString writtenPath() const override { return file_.path(); }

private:
    void writeId3v2Tag() {
        const std::size_t size = lame_get_id3v2_tag(lame_.get(), nullptr, 0);
        std::vector<unsigned char> tag(size);
        if (size > 0 && lame_get_id3v2_tag(lame_.get(), tag.data(), tag.size()) != size)
            reject("LAME could not build the ID3v2 tag");
        file_.write(tag.data(), tag.size());
        firstFrameOffset_ = file_.position();
    }

    // LAME left an empty frame where the audio starts; it becomes the info
    // frame that tells players the exact length.
    void writeInfoFrame() {
        const std::size_t size = lame_get_lametag_frame(lame_.get(), nullptr, 0);
        if (size == 0)
            return;
        std::vector<unsigned char> frame(size);
        if (lame_get_lametag_frame(lame_.get(), frame.data(), frame.size()) != size)
            reject("LAME could not build the info frame");
        file_.seek(firstFrameOffset_, SEEK_SET);
        file_.write(frame.data(), frame.size());
        file_.seek(0, SEEK_END);
    }

    LamePtr lame_;
    OutputFile file_;
    std::vector<unsigned char> buffer_;
    std::int64_t firstFrameOffset_ = 0;
};

}  // namespace

void MP3EncoderX::setTargetBitrate(int kbps) {
    std::lock_guard lock(mutex_);
    settings_.targetBitrate = kbps;
}

void MP3EncoderX::setChannelMode(int mode) {
    std::lock_guard lock(mutex_);
    settings_.channelMode = mode;
}

void MP3EncoderX::setQualityLevel(int level) {
    std::lock_guard lock(mutex_);
    settings_.qualityLevel = level;
}

void MP3EncoderX::setAuxiliaryMode(int mode) {
    std::lock_guard lock(mutex_);
    settings_.auxiliaryMode = mode;
}

MP3EncoderX::Settings MP3EncoderX::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

std::unique_ptr<EncoderSession> MP3EncoderX::open(const QString& path, const TrackTags& tags) {
    LamePtr lame = configuredLame(settings(), tags);
    return std::make_unique<Mp3Session>(std::move(lame), path);
}
