// Every output format, converted from a WAVE and from an MP3 source, read
// back by ffprobe/ffmpeg (sox for VOX): codec, sample rate, channels, and a
// length within one codec frame of the source's.
#include "support/ConvertTestFiles.h"
#include "core/convert/ConversionJob.h"
#include "support/QtPrinters.h"
#include "support/ToolRun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ConvertTest;

namespace {

struct FormatCase {
    const char* name;
    ConverterSettings settings;
    const char* codec;
    int sampleRate;
    int channels;
    int frameSize;  // one codec frame, in samples
    QStringList probeArgs = {};
};

ConverterSettings with(OutputFormat format, int frequency = 44100, int channels = 2) {
    ConverterSettings s;
    s.format = format;
    s.Frequency = frequency;
    s.CHANNELS = channels;
    return s;
}

ConverterSettings bits(OutputFormat format, int g723Code, int g726Code) {
    ConverterSettings s = with(format, 44100, 1);
    s.G723Bits = g723Code;
    s.G726Bits = g726Code;
    return s;
}

ConverterSettings wmaProfile(int n) {
    ConverterSettings s = with(OutputFormat::WindowsMedia);
    s.wmaProfile = n;
    return s;
}

ConverterSettings acm() {
    ConverterSettings s = with(OutputFormat::Acm);
    s.ACMFileName = adpcmSample();
    return s;
}

std::vector<FormatCase> cases() {
    return {
        {"Mp3", with(OutputFormat::Mp3), "mp3", 44100, 2, 1152},
        {"Mp3Mono", with(OutputFormat::Mp3, 44100, 1), "mp3", 44100, 1, 1152},
        {"Mp2", with(OutputFormat::Mp2), "mp2", 44100, 2, 1152},
        {"Mp2At22050Mono", with(OutputFormat::Mp2, 22050, 1), "mp2", 22050, 1, 1152},
        {"Mp2At8000TakesItsLowestRate", with(OutputFormat::Mp2, 8000, 2), "mp2", 16000, 2, 1152},
        {"Wave", with(OutputFormat::Wave), "pcm_s16le", 44100, 2, 1},
        {"WaveAt11025Mono", with(OutputFormat::Wave, 11025, 1), "pcm_s16le", 11025, 1, 1},
        {"OggVorbis", with(OutputFormat::OggVorbis), "vorbis", 44100, 2, 2048},
        {"WindowsMediaDefaultProfile", wmaProfile(28), "wmav2", 44100, 2, 2048},
        {"WindowsMediaVersion1", wmaProfile(1), "wmav1", 16000, 1, 2048},
        {"WindowsMediaMono16k", wmaProfile(11), "wmav2", 16000, 1, 2048},
        {"AcmSample", acm(), "adpcm_ms", 22050, 1, 2036},
        {"MsAdpcm", with(OutputFormat::MsAdpcm), "adpcm_ms", 44100, 2, 1012},
        {"MsAdpcmAt8000Mono", with(OutputFormat::MsAdpcm, 8000, 1), "adpcm_ms", 8000, 1, 2036},
        {"Vox", with(OutputFormat::Vox, 44100, 1), "vox", 8000, 1, 16},
        {"Gsm", with(OutputFormat::Gsm, 44100, 1), "gsm_ms", 8000, 1, 320},
        {"G723FiveBits", bits(OutputFormat::G723, 2, 4), "adpcm_g726", 8000, 1, 16, {"-f", "g726", "-code_size", "5"}},
        {"G723ThreeBits", bits(OutputFormat::G723, 1, 4), "adpcm_g726", 8000, 1, 16, {"-f", "g726", "-code_size", "3"}},
        {"G726FiveBits", bits(OutputFormat::G726, 2, 4), "adpcm_g726", 8000, 1, 16, {"-f", "g726", "-code_size", "5"}},
        {"G726TwoBits", bits(OutputFormat::G726, 2, 1), "adpcm_g726", 8000, 1, 16, {"-f", "g726", "-code_size", "2"}},
        {"TrueSpeech", with(OutputFormat::Dsp), "truespeech", 8000, 1, 240},
        {"MuLaw", with(OutputFormat::MuLaw), "pcm_mulaw", 44100, 2, 1,
         {"-f", "mulaw", "-sample_rate", "44100", "-ch_layout", "stereo"}},
        {"MuLawAt8000Mono", with(OutputFormat::MuLaw, 8000, 1), "pcm_mulaw", 8000, 1, 1,
         {"-f", "mulaw", "-sample_rate", "8000", "-ch_layout", "mono"}},
    };
}

struct Conversion {
    FormatCase format;
    QString sourceKind;  // "wav" or "mp3"
};

std::string caseName(const ::testing::TestParamInfo<Conversion>& info) {
    return std::string(info.param.format.name) + "From" + info.param.sourceKind.toStdString();
}

// Each format from both sources; its variants from the WAVE source only.
std::vector<Conversion> conversions() {
    std::vector<Conversion> all;
    OutputFormat previous = OutputFormat(-1);
    for (const FormatCase& c : cases()) {
        all.push_back({c, "wav"});
        if (c.settings.format != previous)
            all.push_back({c, "mp3"});
        previous = c.settings.format;
    }
    return all;
}

class FormatConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(FormatConversion, OutputHasTheFormatAndTheSourcesLength) {
    const Conversion& c = GetParam();
    QTemporaryDir out;
    AudioFile reader, writer;
    ErrorRecorder readErrors(reader), writeErrors(writer);
    ConverterPanel::applyToWriter(writer, c.format.settings);
    const QString source = c.sourceKind == "wav" ? toneWav() : toneMp3();
    QList<int> percents;
    const ConversionResult result = FileConversion(reader, writer).convertNext(
        c.format.settings, out.path() + "/", source, false, [&percents](int p) {
            percents << p;
            return true;
        });

    ASSERT_EQ(result.outcome, ConversionOutcome::Converted) << writer.LastErrorText().toStdString();
    EXPECT_TRUE(readErrors.codes.isEmpty());
    EXPECT_TRUE(writeErrors.codes.isEmpty());
    EXPECT_EQ(result.target, out.path() + "/tone" + formatInfo(c.format.settings.format).extension);
    EXPECT_EQ(filesIn(out.path()), QStringList{QFileInfo(result.target).fileName()}) << "no temporary file stays";
    EXPECT_EQ(percents.first(), 0);
    EXPECT_TRUE(percents.contains(100));
    EXPECT_EQ(percents.last(), 0);

    const Probed probed = c.format.settings.format == OutputFormat::Vox ? probeVox(result.target)
                                                                        : probe(result.target, c.format.probeArgs);
    ASSERT_TRUE(probed.error.isEmpty()) << probed.error.toStdString();
    EXPECT_EQ(probed.codec, c.format.codec);
    EXPECT_EQ(probed.sampleRate, c.format.sampleRate);
    EXPECT_EQ(probed.channels, c.format.channels);
    const double expectedFrames = ToneSeconds * c.format.sampleRate;
    EXPECT_NEAR(double(probed.frames), expectedFrames, c.format.frameSize)
        << "decoded " << probed.frames << " frames, the source has " << expectedFrames;
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FormatConversion, ::testing::ValuesIn(conversions()), caseName);

// FFmpeg reads TrueSpeech but has no encoder for it: an ACM sample in
// TrueSpeech (one of our own files) cannot be written.
TEST(FormatConversion, AcmSampleInACodecWithoutAnEncoderIsReportedAndLeavesNoFile) {
    QTemporaryDir samples, out;
    AudioFile reader, writer;
    ConverterPanel::applyToWriter(writer, with(OutputFormat::Dsp));
    const ConversionResult sample = FileConversion(reader, writer).convertNext(
        with(OutputFormat::Dsp), samples.path() + "/", toneWav(), false, [](int) { return true; });
    ASSERT_EQ(sample.outcome, ConversionOutcome::Converted);

    ConverterSettings settings = with(OutputFormat::Acm);
    settings.ACMFileName = sample.target;
    AudioFile acmWriter;
    ErrorRecorder writeErrors(acmWriter);
    ConverterPanel::applyToWriter(acmWriter, settings);
    const ConversionResult result = FileConversion(reader, acmWriter).convertNext(
        settings, out.path() + "/", toneWav(), false, [](int) { return true; });
    EXPECT_EQ(result.outcome, ConversionOutcome::NotConverted);
    EXPECT_EQ(writeErrors.codes, QList<int>{AudioFileCode::FormatNotWritable});
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
}

TEST(WindowsMediaProfiles, TheEncoderAcceptsEveryProfileAndTheTextDescribesIt) {
    AudioFile writer;
    ErrorRecorder errors(writer);
    QStringList texts;
    for (int n = 1; n <= WmaProfileCount; ++n) {
        writer.SelectWmaProfile(n);
        EXPECT_EQ(writer.Format().wmaProfileNumber, n);
        texts << writer.FormatText();
    }
    EXPECT_TRUE(errors.codes.isEmpty()) << "refused: " << writer.LastErrorText().toStdString();
    EXPECT_EQ(texts.size(), 33);
    EXPECT_EQ(texts.removeDuplicates(), 0) << "every profile reads differently";
    EXPECT_EQ(texts[27], "Windows Media Audio 2, 128 kbit/s, 44.100 kHz, Stereo");
    for (const WmaProfile& p : wmaProfiles())
        EXPECT_GE(p.kbps, 24) << "the encoder refuses less";
}

TEST(WriterFormatText, TelephoneCodecsSayTheyTakeEightKilohertzMono) {
    AudioFile writer;
    writer.SetGsm(44100);
    EXPECT_EQ(writer.FormatText(), "GSM 6.10 8.000 kHz, Mono (8 kHz mono only)");
    writer.SetG723(22050, 2);
    EXPECT_EQ(writer.FormatText(), "G.723 ADPCM 8.000 kHz, 5 Bit, Mono, 40 kbit/s (8 kHz mono only)");
    writer.SetG726(22050, 1);
    EXPECT_EQ(writer.FormatText().mid(6), "ADPCM 8.000 kHz, 2 Bit, Mono, 16 kbit/s (8 kHz mono only)");
    writer.SetVox(48000);
    EXPECT_EQ(writer.FormatText(), "VOX ADPCM 8.000 kHz, 4 Bit, Mono (8 kHz mono only)");
}

TEST(WriterSettings, RefusedSettingsAreReportedAndTheFormatKept) {
    AudioFile writer;
    ErrorRecorder errors(writer);
    writer.SetVorbis(44100, 2, 128);
    const QString before = writer.FormatText();
    writer.SetVorbis(44100, 2, 2000);  // far above what Vorbis does at 44.1 kHz
    writer.SetG726(8000, 5);
    writer.SelectWmaProfile(34);
    writer.SetMuLaw(2, 8000, 1);
    EXPECT_EQ(errors.codes, QList<int>(4, AudioFileCode::SettingRefused));
    EXPECT_EQ(writer.FormatText(), before);
}

TEST(WriterSettings, VorbisFormsAreDescribed) {
    AudioFile writer;
    writer.SetVorbis(44100, 2, 160);
    EXPECT_EQ(writer.FormatText(), "Ogg Vorbis 44.100 kHz, Stereo, 160 kbit/s nominal");
    writer.SetVorbis(44100, 2, 128, 112, 192);
    EXPECT_EQ(writer.FormatText(), "Ogg Vorbis 44.100 kHz, Stereo, 128 kbit/s nominal, min 112, max 192");
    writer.SetVorbis(44100, 2, 128, 320, 112);  // sent as chosen; libvorbis takes it
    EXPECT_EQ(writer.FormatText(), "Ogg Vorbis 44.100 kHz, Stereo, 128 kbit/s nominal, min 320, max 112");
    int16_t quality = 350;
    writer.SetVorbis(44100, 2, 128, -1, -1, quality);
    EXPECT_EQ(writer.FormatText(), "Ogg Vorbis 44.100 kHz, Stereo, quality 3.50");
    writer.UseMp3();
    writer.SetVorbis();
    EXPECT_EQ(writer.FormatText(), "Ogg Vorbis 44.100 kHz, Stereo, quality 3.50") << "without arguments: the last settings";
}

}  // namespace
