#include "core/encode/EncoderSet.h"

EncoderObject* EncoderSet::encoderFor(EncoderKind kind) {
    switch (kind) {
    case Mp3Kind: return MP3EncoderX1.EncoderObject();
    case OggVorbisKind: return VorbisEncoderX1.EncoderObject();
    case WmaKind: return WMAEncoderX1.EncoderObject();
    case WaveKind: return nullptr;
    }
    return nullptr;
}

EncoderObject* EncoderSet::configure(const OutputSettings& settings) {
    switch (settings.format) {
    case Mp3Kind:
        MP3EncoderX1.setQualityLevel(settings.qualityLevel);
        MP3EncoderX1.setTargetBitrate(settings.bitrate);
        MP3EncoderX1.setAuxiliaryMode(0);
        MP3EncoderX1.setChannelMode(settings.channelMode);
        break;
    case WmaKind:
        WMAEncoderX1.setTargetBitrate(settings.bitrate);
        WMAEncoderX1.setSampleRateCode(settings.sampleRateCode);
        WMAEncoderX1.setStereoOutput(settings.stereo);
        break;
    case OggVorbisKind:
        VorbisEncoderX1.setTargetBitrate(settings.bitrate);
        break;
    case WaveKind:
        break;
    }
    return encoderFor(settings.format);
}
