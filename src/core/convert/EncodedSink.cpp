#include "core/convert/EncodedSink.h"

#include "core/codecs/CodecModule.h"
#include "core/convert/FileWriterSink.h"
#include "core/convert/TrueSpeechWaveFile.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

using namespace AudioFileCode;

FfmpegOutput ffmpegOutputFor(const WriterFormat& f) {
    FfmpegOutput out;
    out.sampleRate = f.outputRate();
    out.channels = f.outputChannels();
    switch (f.codec) {
    case WriterCodec::Mp2:
        out.codecId = AV_CODEC_ID_MP2;
        out.muxer = "mp2";
        out.bitRate = f.mp2OutputKbps() * 1000LL;
        break;
    case WriterCodec::Wave:
        out.codecId = AV_CODEC_ID_PCM_S16LE;
        out.muxer = "wav";
        break;
    case WriterCodec::Wma: {
        const WmaProfile& profile = wmaProfile(f.wmaProfileNumber);
        out.codecId = profile.version == 1 ? AV_CODEC_ID_WMAV1 : AV_CODEC_ID_WMAV2;
        out.muxer = "asf";
        out.bitRate = profile.kbps * 1000LL;
        break;
    }
    case WriterCodec::MsAdpcm:
        out.codecId = AV_CODEC_ID_ADPCM_MS;
        out.muxer = "wav";
        break;
    case WriterCodec::Gsm:
        out.codecId = AV_CODEC_ID_GSM_MS;
        out.muxer = "wav";
        break;
    case WriterCodec::G723:
    case WriterCodec::G726:
        out.codecId = AV_CODEC_ID_ADPCM_G726;
        out.muxer = "g726";
        out.bitRate = f.adpcmBits * f.outputRate();
        break;
    case WriterCodec::MuLaw:
        out.codecId = AV_CODEC_ID_PCM_MULAW;
        out.muxer = "mulaw";
        break;
    case WriterCodec::AcmSample:
        out.codecId = f.acm.codecId;
        out.muxer = "wav";
        out.bitRate = f.acm.bitRate;
        out.bitsPerCodedSample = f.acm.bitsPerSample;
        out.blockAlign = f.acm.blockAlign;
        break;
    default:
        break;
    }
    return out;
}

bool writtenByFfmpeg(WriterCodec codec) {
    switch (codec) {
    case WriterCodec::Mp3:
    case WriterCodec::Vorbis:
    case WriterCodec::Vox:
    case WriterCodec::TrueSpeech:
        return false;
    default:
        return true;
    }
}

}  // namespace

std::unique_ptr<EncodedSink> makeSink(const WriterFormat& format, const Mp3Settings& mp3, const QString& path) {
    switch (format.codec) {
    case WriterCodec::Mp3:
        return makeLameSink(mp3, format.outputRate(), format.outputChannels(), path);
    case WriterCodec::Vorbis:
        return makeVorbisSink(format.vorbis, path);
    case WriterCodec::Vox:
        return codecModuleFor(EncodeFailed).makeVoxSink(path);
    case WriterCodec::TrueSpeech:
        return std::make_unique<FileWriterSink<TrueSpeechWaveFile>>(path);
    case WriterCodec::AcmSample:
        if (format.acm.codecId == 0)
            throw AudioFileFailure{SampleUnusable, QStringLiteral("no usable sample file was chosen for the ACM output")};
        if (!format.acm.encodable)
            throw AudioFileFailure{FormatNotWritable, QStringLiteral("the sample's codec %1 cannot be written here")
                                                          .arg(format.acm.codecName)};
        break;
    default:
        break;
    }
    return codecModuleFor(EncodeFailed).makeFfmpegSink(ffmpegOutputFor(format), path);
}

void checkEncoderAccepts(const WriterFormat& format) {
    if (writtenByFfmpeg(format.codec))
        codecModuleFor(SettingRefused).checkFfmpegEncoder(ffmpegOutputFor(format));
}
