#pragma once
#include "core/convert/Mp3Settings.h"

#include <QString>
#include <array>

// What the writer produces: the codec and container, and the settings each
// codec takes. The writer keeps one of these between calls.
enum class WriterCodec {
    Mp3,         // LAME, .mp3
    Mp2,         // MPEG Layer 2
    Wave,        // 16-bit PCM in a WAVE file
    Vorbis,      // Ogg Vorbis
    Wma,         // Windows Media Audio in ASF
    AcmSample,   // the codec of a sample WAVE file, in a WAVE file
    MsAdpcm,     // Microsoft ADPCM in a WAVE file
    Vox,         // VOX ADPCM, headerless
    Gsm,         // GSM 6.10 in a WAVE file
    G723,        // 24 or 40 kbit/s ADPCM, raw
    G726,        // 16 to 40 kbit/s ADPCM, raw
    TrueSpeech,  // TrueSpeech in a WAVE file
    MuLaw,       // u-law, raw
};

// The Ogg Vorbis settings in the three forms the options dialog sends: a
// nominal bit rate alone, nominal with minimum and maximum (managed), or a
// quality in hundredths (300 is quality 3).
struct VorbisSettings {
    int sampleRate = 44100;
    int channels = 2;
    int bitrate = 128;      // kbit/s, nominal
    int minBitrate = -1;    // kbit/s; -1 none
    int maxBitrate = -1;    // kbit/s; -1 none
    int quality = -1;       // hundredths, 0..1000; -1: bit rates rule
    bool managed = false;   // the five-argument form
    bool operator==(const VorbisSettings&) const = default;
};

// One of the 33 Windows Media profiles.
struct WmaProfile {
    int version;  // 1 or 2: Windows Media Audio 1 or 2
    int kbps;
    int sampleRate;
    int channels;
};
inline constexpr int WmaProfileCount = 33;
const std::array<WmaProfile, WmaProfileCount>& wmaProfiles();
// Profile n (1..33).
const WmaProfile& wmaProfile(int n);

// The format of an ACM sample file: its codec as FFmpeg names it, and the
// facts of the WAVE format block.
struct AcmSampleFormat {
    QString path;
    int codecId = 0;          // AVCodecID; 0 when no usable sample was given
    QString codecName;        // "adpcm_ms"
    QString codecLongName;    // "ADPCM Microsoft"
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;    // of the coded samples
    int blockAlign = 0;
    long long bitRate = 0;    // bit/s
    bool encodable = false;   // an encoder here writes this codec into WAVE
};

struct WriterFormat {
    WriterCodec codec = WriterCodec::Mp3;
    int sampleRate = 44100;  // as asked
    int channels = 2;        // as asked
    int mp2Kbps = 192;
    int adpcmBits = 5;       // G.723 / G.726: bits a sample
    int wmaProfileNumber = WmaProfileCount;
    VorbisSettings vorbis;
    AcmSampleFormat acm;

    // What the encoder really gets: codecs that take 8000 Hz mono only get
    // 8000 Hz mono; MPEG Layer 2 gets the nearest rate it has.
    int outputRate() const;
    int outputChannels() const;
    // The bit rate MPEG Layer 2 really uses at outputRate().
    int mp2OutputKbps() const;
    // A one-line description for people; `mp3` is used for MP3.
    QString describe(const Mp3Settings& mp3) const;
};

// "44.100 kHz"
QString kiloHertzText(int sampleRate);
