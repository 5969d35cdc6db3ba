// What the MP3 and Ogg Vorbis settings do to the files written: every
// setting LAME shows in its frames and tag, LAME's presets, the three forms
// of the Vorbis settings. Read back by mediainfo and mp3info, and from the
// files' own headers.
#include "support/ConvertTestFiles.h"
#include "core/convert/ConversionJob.h"
#include "core/convert/Mp3Options.h"
#include "core/convert/OggOptions.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace ConvertTest;

namespace {

// The tone converted by the writer as it is set, to `format`.
QString convertTone(AudioFile& writer, OutputFormat format, const QTemporaryDir& out) {
    AudioFile reader;
    ConverterSettings settings;
    settings.format = format;
    const ConversionResult result =
        FileConversion(reader, writer).convertNext(settings, out.path() + "/", toneWav(), false, [](int) { return true; });
    EXPECT_EQ(result.outcome, ConversionOutcome::Converted) << writer.LastErrorText().toStdString();
    return result.target;
}

QString convertToMp3(AudioFile& writer, const QTemporaryDir& out) {
    writer.UseMp3();
    return convertTone(writer, OutputFormat::Mp3, out);
}

// LAME's settings as mediainfo reads them from LAME's tag ("-m j -V 4 -q 3
// -lowpass 17 -b 128"), with blanks around each.
QString lameSettings(const QMap<QString, QString>& facts) {
    return " " + facts.value("Encoded_Library_Settings") + " ";
}

void expectFacts(const QMap<QString, QString>& facts, const QMap<QString, QString>& expected) {
    for (auto fact = expected.begin(); fact != expected.end(); ++fact)
        EXPECT_EQ(facts.value(fact.key()), fact.value()) << fact.key().toStdString();
}

void expectLameSettings(const QMap<QString, QString>& facts, const QStringList& parts) {
    for (const QString& part : parts)
        EXPECT_TRUE(lameSettings(facts).contains(" " + part + " "))
            << part.toStdString() << " in " << lameSettings(facts).toStdString();
}

// ---- Every setting LAME shows ----

struct Mp3Case {
    const char* name;
    std::function<void(Mp3Settings&)> change;
    QString formatText;
    QMap<QString, QString> mediainfo;
    QStringList lameSettings;  // parts of mediainfo's "Encoded_Library_Settings"
};

class Mp3SettingsReachLame : public ::testing::TestWithParam<Mp3Case> {};

TEST_P(Mp3SettingsReachLame, TheFileAndTheDescriptionShowThem) {
    const Mp3Case& c = GetParam();
    QTemporaryDir out;
    AudioFile writer;
    c.change(writer.Mp3Settings());
    const QString file = convertToMp3(writer, out);
    EXPECT_EQ(writer.FormatText(), c.formatText);
    const QMap<QString, QString> facts = mediaInfoAudio(file);
    expectFacts(facts, c.mediainfo);
    expectLameSettings(facts, c.lameSettings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mp3SettingsReachLame,
    ::testing::Values(
        Mp3Case{"Defaults", [](Mp3Settings&) {},
                "MPEG Layer 3, 44.100 kHz, 128 kbit/s, Joint Stereo",
                {{"BitRate_Mode", "CBR"}, {"BitRate", "128000"}, {"Channels", "2"}, {"SamplingRate", "44100"}},
                {"-m j", "-q 3", "-b 128"}},
        Mp3Case{"MonoCbr64", [](Mp3Settings& s) {
                    s.ChannelCount = 1;
                    s.StereoMode = 1;
                    s.CbrBitrate = 64;
                    s.EncodeQuality = 7;
                },
                "MPEG Layer 3, 44.100 kHz, 64 kbit/s, Mono",
                {{"BitRate_Mode", "CBR"}, {"BitRate", "64000"}, {"Channels", "1"}},
                {"-m m", "-q 7", "-b 64"}},
        // 44.1 kHz has no 16 kbit/s: LAME takes a sampling rate that has.
        Mp3Case{"CbrUnder32KbitTakesALowerSamplingRate", [](Mp3Settings& s) { s.CbrBitrate = 16; },
                "MPEG Layer 3, 8.000 kHz, 16 kbit/s, Joint Stereo",
                {{"BitRate_Mode", "CBR"}, {"BitRate", "16000"}, {"SamplingRate", "8000"}},
                {}},
        Mp3Case{"StereoMtrhWithLowpass", [](Mp3Settings& s) {
                    s.VbrMethod = 3;
                    s.VbrQuality = 2;
                    s.StereoMode = 1;
                    s.LowpassFrequency = 12000;
                },
                "MPEG Layer 3, 44.100 kHz, VBR quality 2, up to 320 kbit/s, Stereo",
                {{"BitRate_Mode", "VBR"}, {"Channels", "2"}},
                {"-m s", "-V 2", "-lowpass 12", "--vbr-new"}},
        Mp3Case{"OldVbrBetweenAnEnforcedFloorAndACeiling", [](Mp3Settings& s) {
                    s.VbrMethod = 1;
                    s.VbrQuality = 5;
                    s.CbrBitrate = 96;
                    s.EnforceMinBitrate = true;
                    s.VbrMaxBitrate = 192;
                },
                "MPEG Layer 3, 44.100 kHz, VBR quality 5, 96 to 192 kbit/s, Joint Stereo",
                {{"BitRate_Mode", "VBR"}, {"BitRate_Minimum", "96000"}},
                {"-V 5", "--vbr-old", "-b 96"}},
        Mp3Case{"VbrWithoutAFloorGoesLow", [](Mp3Settings& s) {
                    s.VbrMethod = 2;
                    s.CbrBitrate = 192;
                },
                "MPEG Layer 3, 44.100 kHz, VBR quality 4, up to 320 kbit/s, Joint Stereo",
                {{"BitRate_Mode", "VBR"}, {"BitRate_Minimum", "32000"}},
                {"-V 4", "--vbr-mt", "-b 32"}},
        Mp3Case{"AbrForcedJointStereo", [](Mp3Settings& s) {
                    s.VbrMethod = 4;
                    s.AbrBitrate = 160;
                    s.StereoMode = 3;
                },
                "MPEG Layer 3, 44.100 kHz, ABR 160 kbit/s, Forced Joint Stereo",
                {{"BitRate_Mode", "VBR"}, {"BitRate_Nominal", "160000"}},
                {"-m f", "--abr 160"}},
        Mp3Case{"DualChannelsWithEmphasis", [](Mp3Settings& s) {
                    s.StereoMode = 4;
                    s.Emphasis = 1;
                },
                "MPEG Layer 3, 44.100 kHz, 128 kbit/s, Dual Channels",
                {{"Format_Settings_Mode", "Dual mono"}, {"Format_Settings_Emphasis", "50/15ms"}},
                {"-m d"}},
        Mp3Case{"LowpassOfTheDialogAndNoHighpass", [](Mp3Settings& s) {
                    s.LowpassFrequency = 15160;
                    s.LowpassWidth = 760;
                    s.HighpassFrequency = -1;
                },
                "MPEG Layer 3, 44.100 kHz, 128 kbit/s, Joint Stereo",
                {{"BitRate_Mode", "CBR"}},
                {"-lowpass 15.2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mp3Settings, CrcAndCcittEmphasisAreInEveryFrameHeader) {
    QTemporaryDir out;
    AudioFile writer;
    writer.Mp3Settings().CrcProtection = true;
    writer.Mp3Settings().Emphasis = 2;
    const QMap<QString, QString> facts = mp3Info(convertToMp3(writer, out));
    EXPECT_EQ(facts.value("CRC"), "Yes");
    EXPECT_EQ(facts.value("Emphasis"), "CCITT J 17");
}

TEST(Mp3Settings, WithoutTheVbrHeaderTheFileHasNoLameFrame) {
    QTemporaryDir out;
    AudioFile writer;
    EXPECT_EQ(readLameTag(convertToMp3(writer, out)).frameTag, "Info") << "CBR with the header";
    writer.Mp3Settings().VbrMethod = 3;
    QTemporaryDir vbrOut;
    EXPECT_EQ(readLameTag(convertToMp3(writer, vbrOut)).frameTag, "Xing");
    writer.Mp3Settings().WriteVbrHeader = false;
    QTemporaryDir bareOut;
    const LameTag tag = readLameTag(convertToMp3(writer, bareOut));
    EXPECT_TRUE(tag.frameTag.isEmpty());
    EXPECT_TRUE(tag.encoder.isEmpty());
}

TEST(Mp3Settings, FiltersOffLeaveTheFullBandAndLameSaysSo) {
    QTemporaryDir out;
    AudioFile writer;
    writer.Mp3Settings().LowpassFrequency = 0;  // LAME chooses: 17 kHz at 128 kbit/s
    EXPECT_EQ(readLameTag(convertToMp3(writer, out)).lowpassHz, 17000);
    writer.Mp3Settings().LowpassFrequency = -1;
    QTemporaryDir offOut;
    EXPECT_EQ(readLameTag(convertToMp3(writer, offOut)).lowpassHz, 0);
}

// ---- LAME's presets ----

struct PresetCase {
    const char* name;
    bool alternative;  // the "Alt-Preset" tab
    int number;
    int vbrMethod;
    int aim;  // kbit/s of CBR or ABR, or the VBR quality
    int channels;
    int taggedPreset;  // as LAME names it in its tag
    // parts of mediainfo's "Encoded_Library_Settings"; LAME's tag keeps a bit rate
    // in one byte, so mediainfo names none above 255 kbit/s
    QStringList lameSettings;
};

class Mp3Presets : public ::testing::TestWithParam<PresetCase> {};

TEST_P(Mp3Presets, SetLamesPresetAndTheFileCarriesIt) {
    const PresetCase& c = GetParam();
    QTemporaryDir out;
    AudioFile writer;
    Mp3Settings& s = writer.Mp3Settings();
    s.CrcProtection = true;  // a preset starts from LAME's defaults
    c.alternative ? s.SelectAltPreset(c.number) : s.SelectPreset(c.number);
    EXPECT_FALSE(s.CrcProtection);
    EXPECT_EQ(s.VbrMethod, c.vbrMethod);
    EXPECT_EQ(s.VbrMethod == -1 ? s.CbrBitrate : s.VbrMethod == 4 ? s.AbrBitrate : s.VbrQuality, c.aim);
    EXPECT_EQ(s.ChannelCount, c.channels);

    const QString file = convertToMp3(writer, out);
    EXPECT_EQ(readLameTag(file).preset, c.taggedPreset);
    const QMap<QString, QString> facts = mediaInfoAudio(file);
    EXPECT_EQ(facts.value("BitRate_Mode"), c.vbrMethod == -1 ? "CBR" : "VBR");
    EXPECT_EQ(facts.value("Channels"), QString::number(c.channels));
    expectLameSettings(facts, c.lameSettings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mp3Presets,
    ::testing::Values(PresetCase{"SW", false, 2, 4, 24, 1, 24, {"-m m", "--abr 24"}},
                      PresetCase{"AM", false, 3, 4, 40, 1, 40, {"-m m", "--abr 40"}},
                      PresetCase{"FM", false, 4, 4, 96, 2, 96, {"-m j", "--abr 96"}},
                      PresetCase{"Voice", false, 5, 4, 56, 1, 56, {"-m m", "--abr 56"}},
                      PresetCase{"Radio", false, 6, 4, 112, 2, 112, {"--abr 112"}},
                      PresetCase{"Tape", false, 7, 4, 128, 2, 128, {"--abr 128"}},
                      PresetCase{"HiFi", false, 8, 4, 160, 2, 160, {"--abr 160"}},
                      PresetCase{"CD", false, 9, 4, 192, 2, 192, {"--abr 192"}},
                      PresetCase{"Studio", false, 10, 4, 256, 2, 256, {"-m j"}},
                      PresetCase{"R3Mix", false, 11, 3, 3, 2, 470, {"-V 3", "--vbr-new"}},
                      PresetCase{"FastStandard", true, 1, 3, 2, 2, 480, {"-V 2", "--vbr-new"}},
                      PresetCase{"Standard", true, 2, 3, 2, 2, 480, {"-V 2", "--vbr-new"}},
                      PresetCase{"FastExtreme", true, 3, 3, 0, 2, 500, {"-V 0", "--vbr-new"}},
                      PresetCase{"Extreme", true, 4, 3, 0, 2, 500, {"-V 0", "--vbr-new"}},
                      PresetCase{"Insane", true, 5, -1, 320, 2, 320, {"-m j"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mp3Presets, NumbersNoOptionCarriesLeaveTheSettingsAsTheyAre) {
    Mp3Settings s;
    s.CbrBitrate = 224;
    s.ChannelCount = 1;
    const Mp3Settings before = s;
    for (int n : {-1, 0, 1, 12}) {
        s.SelectPreset(n);
        EXPECT_EQ(s, before) << "preset " << n;
    }
    for (int n : {0, 6}) {
        s.SelectAltPreset(n);
        EXPECT_EQ(s, before) << "alternative preset " << n;
    }
}

// The dialog writes its values over a preset's: the preset stays while
// its mode does.
TEST(Mp3Presets, APresetStaysOnlyWhileItsModeDoes) {
    struct Case {
        const char* change;
        std::function<void(Mp3Options::Controls&)> edit;
        bool presetStays;
    };
    const Case cases[] = {
        {"nothing", [](Mp3Options::Controls&) {}, true},
        {"the channels and the lowpass", [](Mp3Options::Controls& c) {
             c.channelModePosition = 0;
             c.lowpass = true;
             c.lowpassFrequency = 16000;
         }, true},
        {"the ABR target", [](Mp3Options::Controls& c) { c.abrBitrate = 200; }, false},
        {"the method", [](Mp3Options::Controls& c) { c.vbrMethodPosition = 0; }, false},
    };
    for (const Case& c : cases) {
        Mp3Settings s;
        s.SelectPreset(9);  // "CD": ABR_192
        Mp3Options::Controls controls;
        Mp3Options::load(s, controls);
        c.edit(controls);
        Mp3Options::write(controls, s);
        EXPECT_EQ(s.LamePreset, c.presetStays ? 192 : 0) << c.change;
    }
}

// ---- Ogg Vorbis ----

struct OggCase {
    const char* name;
    OggOptions options;
    QString formatText;
    int maximum, nominal, minimum;  // bit/s in the identification header
};

OggOptions ogg(int16_t bitrate, int16_t minimum, int16_t maximum, bool vbr, int16_t quality, bool qualityOn) {
    return OggOptions{bitrate, minimum, maximum, vbr, quality, qualityOn};
}

class OggSettingsReachTheFile : public ::testing::TestWithParam<OggCase> {};

TEST_P(OggSettingsReachTheFile, InTheIdentificationHeader) {
    const OggCase& c = GetParam();
    QTemporaryDir out;
    AudioFile writer;
    ErrorRecorder errors(writer);
    sendOggOptions(c.options, writer);
    EXPECT_EQ(writer.FormatText(), c.formatText);
    const QString file = convertTone(writer, OutputFormat::OggVorbis, out);
    EXPECT_TRUE(errors.codes.isEmpty());
    const VorbisIdentification id = readVorbisIdentification(file);
    ASSERT_TRUE(id.found);
    EXPECT_EQ(id.channels, 2);
    EXPECT_EQ(id.sampleRate, 44100);
    EXPECT_EQ(id.maximum, c.maximum);
    EXPECT_EQ(id.nominal, c.nominal);
    EXPECT_EQ(id.minimum, c.minimum);
    const Probed probed = probe(file);
    EXPECT_TRUE(probed.error.isEmpty()) << probed.error.toStdString();
    EXPECT_EQ(probed.codec, "vorbis");
    EXPECT_NEAR(double(probed.frames), ToneSeconds * 44100, 2048);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, OggSettingsReachTheFile,
    ::testing::Values(
        OggCase{"NominalAlone", ogg(160, 112, 320, false, 300, false),
                "Ogg Vorbis 44.100 kHz, Stereo, 160 kbit/s nominal", -1, 160000, -1},
        OggCase{"NominalWithMinimumAndMaximum", ogg(128, 112, 192, true, 300, false),
                "Ogg Vorbis 44.100 kHz, Stereo, 128 kbit/s nominal, min 112, max 192", 192000, 128000, 112000},
        OggCase{"MinimumAboveMaximumIsSentAsChosen", ogg(128, 320, 112, true, 300, false),
                "Ogg Vorbis 44.100 kHz, Stereo, 128 kbit/s nominal, min 320, max 112", 112000, 128000, 320000},
        OggCase{"QualityOverVbr", ogg(320, 112, 320, true, 300, true),
                "Ogg Vorbis 44.100 kHz, Stereo, quality 3.00", 0, 112000, 0},
        OggCase{"HighQuality", ogg(128, 128, 128, false, 800, true),
                "Ogg Vorbis 44.100 kHz, Stereo, quality 8.00", 0, 256000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
