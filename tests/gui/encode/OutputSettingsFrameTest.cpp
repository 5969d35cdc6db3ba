// The "Output Settings" frame under the offscreen platform, with the real
// encoders and an engine that records what it is asked.
#include "support/FakeCdEngine.h"
#include "gui/encode/OutputSettingsFrame.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <ostream>

namespace {

QString shown(const QWidget* control) {
    // isHidden reads the widget's own hidden flag, so results hold even though the frame is never
    // shown on screen, where isVisible would be false for every control.
    return QString(control->isHidden() ? "hidden" : "shown") + (control->isEnabled() ? " enabled" : " disabled");
}

// Lists every entry, then the current text, or "none" when no index is current.
QString listState(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    const QString selected = list->currentIndex() < 0 ? "none" : list->currentText();
    return QString("[%1] selected %2, %3").arg(entries.join(' '), selected, shown(list));
}

// Compares the pointer with each encoder's EncoderObject; a null pointer gives "none" and any
// other pointer "unknown".
QString encoderName(EncoderSet& encoders, const EncoderObject* encoder) {
    if (encoder == encoders.MP3EncoderX1.EncoderObject()) return "MP3EncoderX1";
    if (encoder == encoders.VorbisEncoderX1.EncoderObject()) return "VorbisEncoderX1";
    if (encoder == encoders.WMAEncoderX1.EncoderObject()) return "WMAEncoderX1";
    return encoder ? "unknown" : "none";
}

// Everything the user sees of the frame and what the engine was given.
std::string Describe(OutputSettingsFrame& frame, EncoderSet& encoders, const FakeCdEngine& engine) {
    // One line per item in a fixed order, so the whole frame compares as one string and a mismatch
    // shows as a line diff.
    QStringList lines;
    lines << "format: " + frame.cboEncoders->currentText();
    lines << QString("rate: %1 of %2, %3")
                 .arg(frame.cboCBRRate->currentText())
                 .arg(frame.cboCBRRate->count())
                 .arg(shown(frame.cboCBRRate));
    lines << QString("label5: %1, %2").arg(frame.label5->text(), shown(frame.label5));
    lines << QString("channel mode: %1, %2").arg(frame.cboChannelMode->currentText(), shown(frame.cboChannelMode));
    lines << "sample rates: " + listState(frame.cboSampleRates);
    QStringList checked;
    // Writes each option's state and collects the captions of the checked ones.
    for (const QRadioButton* option : {frame.optStudio, frame.optNormal, frame.optStereo, frame.optMono}) {
        lines << option->text() + ": " + shown(option);
        if (option->isChecked())
            checked << option->text();
    }
    lines << "checked: " + (checked.isEmpty() ? QString("none") : checked.join(' '));
    // Sets the frame's own AttachedEncoder beside what the fake engine was given and whether
    // encoding was switched on.
    lines << QString("attached: %1; engine has %2, encode %3")
                 .arg(encoderName(encoders, frame.AttachedEncoder), encoderName(encoders, engine.attached),
                      engine.encodeEnabled ? "on" : "off");
    return lines.join('\n').toStdString();
}

void ChooseEntry(QComboBox* list, const QString& text) {
    // A failed ASSERT returns from ChooseEntry only; Perform goes on to the next step.
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);  // what the list does when the user picks an entry
}

// Steps as the user takes them: "format <entry>", "rate <entry>",
// "channel <entry>", "sample <entry>" or "click <option caption>".
void Perform(OutputSettingsFrame& frame, const QStringList& steps) {
    for (const QString& step : steps) {
        // The step splits at its first space, so "rate 5kb/s - Low" gives what = "rate" and which
        // = "5kb/s - Low".
        const QString what = step.section(' ', 0, 0);
        const QString which = step.section(' ', 1);
        if (what == "format") ChooseEntry(frame.cboEncoders, which);
        else if (what == "rate") ChooseEntry(frame.cboCBRRate, which);
        else if (what == "channel") ChooseEntry(frame.cboChannelMode, which);
        else if (what == "sample") ChooseEntry(frame.cboSampleRates, which);
        else if (what == "click") {
            // Clicks every option whose caption matches; if none matches, the step does nothing.
            for (QRadioButton* option : {frame.optStudio, frame.optNormal, frame.optStereo, frame.optMono})
                if (option->text() == which)
                    option->click();
        } else
            FAIL() << "unknown step " << step.toStdString();
    }
}

// One parameterised case: the name used for the test, the user steps, and the full Describe text
// expected.
struct FrameCase {
    const char* name;
    QStringList steps;
    std::string expected;
};
// Test names in the test list read as the case's name.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class OutputSettingsRules : public ::testing::TestWithParam<FrameCase> {};

// Each case starts from a fresh engine, encoder set and frame, so no state carries over between
// cases.
TEST_P(OutputSettingsRules, StepsLeaveTheFrameAndEngineAsExpected) {
    FakeCdEngine engine;
    EncoderSet encoders;
    OutputSettingsFrame frame(encoders, &engine);
    // The initial choices are loaded before any step; with no steps this alone gives the
    // "OpensWithMp3" state.
    frame.LoadInitialChoices();
    Perform(frame, GetParam().steps);
    EXPECT_EQ(Describe(frame, encoders, engine), GetParam().expected);
}

std::string Lines(std::initializer_list<QString> lines) {
    return QStringList(lines).join('\n').toStdString();
}

// The final lambda names each test after its case, so a failure reads, for example, as
// Choices/OutputSettingsRules.StepsLeaveTheFrameAndEngineAsExpected/OpensWithMp3.
INSTANTIATE_TEST_SUITE_P(
    Choices, OutputSettingsRules,
    ::testing::Values(
        FrameCase{"OpensWithMp3",
                  {},
                  Lines({"format: MPEG (*.mp3)", "rate: CD quality (128kb/s) of 14, shown enabled",
                         "label5: Channel mode, shown enabled", "channel mode: Stereo, shown enabled",
                         "sample rates: [] selected none, hidden enabled", "Studio: shown enabled",
                         "Normal: shown enabled", "Stereo: hidden enabled", "Mono: hidden enabled", "checked: Normal",
                         "attached: MP3EncoderX1; engine has MP3EncoderX1, encode on"})},
        // 128 kbit/s is a stereo rate: Stereo is chosen and the lowest of its
        // sample rates, 44100 Hz.
        FrameCase{"WmaFromMp3ChoosesWhatTheRateOffers",
                  {"format Windows Media (*.wma)"},
                  Lines({"format: Windows Media (*.wma)", "rate: 128kb/s (CD quality) of 16, shown enabled",
                         "label5: Sample rate, shown enabled", "channel mode: Stereo, hidden enabled",
                         "sample rates: [44100Hz 48000Hz] selected 44100Hz, shown enabled", "Studio: hidden enabled",
                         "Normal: hidden enabled", "Stereo: shown enabled", "Mono: shown disabled", "checked: Stereo",
                         "attached: WMAEncoderX1; engine has WMAEncoderX1, encode on"})},
        FrameCase{"WmaRateRebuildsTheSampleRates",
                  {"format Windows Media (*.wma)", "rate 32kb/s"},
                  Lines({"format: Windows Media (*.wma)", "rate: 32kb/s of 16, shown enabled",
                         "label5: Sample rate, shown enabled", "channel mode: Stereo, hidden enabled",
                         "sample rates: [22050Hz 32000Hz 44100Hz] selected 22050Hz, shown enabled",
                         "Studio: hidden enabled", "Normal: hidden enabled", "Stereo: shown enabled",
                         "Mono: shown disabled", "checked: Stereo",
                         "attached: WMAEncoderX1; engine has WMAEncoderX1, encode on"})},
        // Below 24 kbit/s the encoder writes nothing: the rate stays in the
        // list, the options stay as they were and no sample rate is offered.
        FrameCase{"WmaRateWithoutAnyFormat",
                  {"format Windows Media (*.wma)", "rate 5kb/s - Low"},
                  Lines({"format: Windows Media (*.wma)", "rate: 5kb/s - Low of 16, shown enabled",
                         "label5: Sample rate, shown enabled", "channel mode: Stereo, hidden enabled",
                         "sample rates: [] selected none, shown enabled", "Studio: hidden enabled",
                         "Normal: hidden enabled", "Stereo: shown enabled", "Mono: shown disabled", "checked: Stereo",
                         "attached: WMAEncoderX1; engine has WMAEncoderX1, encode on"})},
        // WAVE is the disc's own sound: no rate, channel or quality shows.
        FrameCase{"WaveShowsNoRateOrChannels",
                  {"format Windows Media (*.wma)", "format WAVE (*.wav)"},
                  Lines({"format: WAVE (*.wav)", "rate: 128kb/s (CD quality) of 16, hidden enabled",
                         "label5: Channel mode, hidden enabled", "channel mode: Stereo, hidden enabled",
                         "sample rates: [44100Hz 48000Hz] selected 44100Hz, hidden enabled", "Studio: hidden enabled",
                         "Normal: hidden enabled", "Stereo: hidden enabled", "Mono: hidden disabled",
                         "checked: Stereo", "attached: none; engine has WMAEncoderX1, encode off"})},
        // Ogg Vorbis shows its fixed rate, greyed, and nothing of WMA.
        FrameCase{"OggAfterWmaShowsOnlyItsRate",
                  {"format Windows Media (*.wma)", "format Ogg Vorbis (*.ogg)"},
                  Lines({"format: Ogg Vorbis (*.ogg)", "rate: 128kb/s of 15, shown disabled",
                         "label5: Channel mode, hidden enabled", "channel mode: Stereo, hidden enabled",
                         "sample rates: [44100Hz 48000Hz] selected 44100Hz, hidden enabled", "Studio: hidden enabled",
                         "Normal: hidden enabled", "Stereo: hidden enabled", "Mono: hidden disabled",
                         "checked: Stereo", "attached: VorbisEncoderX1; engine has VorbisEncoderX1, encode on"})},
        // Choosing MP3 again resets rate and quality but keeps the channel mode.
        FrameCase{"Mp3AgainResetsRateAndQuality",
                  {"click Studio", "channel Mono", "rate 320kb/s - Perfect quality", "format Ogg Vorbis (*.ogg)",
                   "format MPEG (*.mp3)"},
                  Lines({"format: MPEG (*.mp3)", "rate: CD quality (128kb/s) of 14, shown enabled",
                         "label5: Channel mode, shown enabled", "channel mode: Mono, shown enabled",
                         "sample rates: [] selected none, hidden enabled", "Studio: shown enabled",
                         "Normal: shown enabled", "Stereo: hidden enabled", "Mono: hidden enabled", "checked: Normal",
                         "attached: MP3EncoderX1; engine has MP3EncoderX1, encode on"})}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST(OutputSettingsFrame, FormatChoicesAttachBeforeSwitchingEncodingOn) {
    FakeCdEngine engine;
    EncoderSet encoders;
    OutputSettingsFrame frame(encoders, &engine);
    frame.LoadInitialChoices();
    Perform(frame, {"format WAVE (*.wav)", "format Ogg Vorbis (*.ogg)"});
    // Loading attaches MP3 and turns encoding on. WAVE only turns encoding off, without attaching.
    // Ogg attaches its encoder before turning encoding on again.
    EXPECT_EQ(engine.calls, QStringList({"attach", "encode on", "encode off", "attach", "encode on"}));
}

TEST(OutputSettingsFrame, WorksWithoutAnEngine) {
    EncoderSet encoders;
    // With a null engine, format choices still set AttachedEncoder and the sample rate list.
    OutputSettingsFrame frame(encoders, nullptr);
    frame.LoadInitialChoices();
    frame.SelectEncoderKind(WmaKind);
    EXPECT_EQ(frame.AttachedEncoder, encoders.WMAEncoderX1.EncoderObject());
    EXPECT_EQ(frame.cboSampleRates->count(), 2);  // 44100 and 48000 Hz at 128 kbit/s
}

// The settings each encoder holds, written so a test sees which were handed over.
std::string EncoderSettings(const EncoderSet& encoders) {
    // Reads back the settings each encoder holds, in a fixed order, as one string.
    const MP3EncoderX::Settings mp3 = encoders.MP3EncoderX1.settings();
    const WMAEncoderX::Settings wma = encoders.WMAEncoderX1.settings();
    return QString("mp3 quality %1 rate %2 aux %3 mode %4; wma rate %5 code %6 %7; vorbis rate %8")
        .arg(mp3.qualityLevel)
        .arg(mp3.targetBitrate)
        .arg(mp3.auxiliaryMode)
        .arg(mp3.channelMode)
        .arg(wma.targetBitrate)
        .arg(wma.sampleRateCode)
        .arg(wma.stereoOutput ? "stereo" : "mono")
        .arg(encoders.VorbisEncoderX1.TargetBitrate())
        .toStdString();
}

// Same shape as FrameCase, but expected holds the EncoderSettings text.
struct TransferCase {
    const char* name;
    QStringList steps;
    std::string expected;
};
// Test names in the test list read as the case's name.
void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class SettingsHandOver : public ::testing::TestWithParam<TransferCase> {};

// What the frame shows chosen, handed to the encoders as an extraction does.
TEST_P(SettingsHandOver, OnlyTheSelectedFormatsEncoderIsWritten) {
    // No engine is needed, since only the hand-over to the encoders is checked.
    EncoderSet encoders;
    OutputSettingsFrame frame(encoders, nullptr);
    frame.LoadInitialChoices();
    Perform(frame, GetParam().steps);
    // Values no choice produces, so every write shows.
    encoders.MP3EncoderX1.setQualityLevel(9);
    encoders.MP3EncoderX1.setTargetBitrate(9);
    encoders.MP3EncoderX1.setAuxiliaryMode(9);
    encoders.MP3EncoderX1.setChannelMode(9);
    encoders.WMAEncoderX1.setTargetBitrate(9);
    encoders.WMAEncoderX1.setSampleRateCode(9);
    encoders.WMAEncoderX1.setStereoOutput(true);
    encoders.VorbisEncoderX1.setTargetBitrate(9);
    // configure takes the frame's selection. The expected strings show that only the selected
    // format's fields leave 9, and that WAVE changes none.
    encoders.configure(frame.SelectedOutputSettings());
    EXPECT_EQ(EncoderSettings(encoders), GetParam().expected);
}

// Worked reading: "WmaAsOpenedSends44100Stereo" expects rate 128 and code 5 with the MP3 and
// Vorbis fields still 9, while a WMA rate with no sample rate offered sends code 0.
INSTANTIATE_TEST_SUITE_P(
    Formats, SettingsHandOver,
    ::testing::Values(
        TransferCase{"Mp3Studio",
                     {"click Studio", "rate 320kb/s - Perfect quality", "channel Joint-Stereo"},
                     "mp3 quality 0 rate 320 aux 0 mode 1; wma rate 9 code 9 stereo; vorbis rate 9"},
        TransferCase{"Mp3Normal",
                     {"rate 32kb/s - Low quality", "channel Dual Channel"},
                     "mp3 quality 1 rate 32 aux 0 mode 3; wma rate 9 code 9 stereo; vorbis rate 9"},
        TransferCase{"WmaAsOpenedSends44100Stereo",
                     {"format Windows Media (*.wma)"},
                     "mp3 quality 9 rate 9 aux 9 mode 9; wma rate 128 code 5 stereo; vorbis rate 9"},
        TransferCase{"WmaStereo44100",
                     {"format Windows Media (*.wma)", "rate 64kb/s", "click Stereo", "sample 44100Hz"},
                     "mp3 quality 9 rate 9 aux 9 mode 9; wma rate 64 code 5 stereo; vorbis rate 9"},
        TransferCase{"WmaWithoutSampleRateSendsCodeZero",
                     {"format Windows Media (*.wma)", "rate 5kb/s - Low"},
                     "mp3 quality 9 rate 9 aux 9 mode 9; wma rate 5 code 0 stereo; vorbis rate 9"},
        TransferCase{"OggVorbis",
                     {"format Ogg Vorbis (*.ogg)"},
                     "mp3 quality 9 rate 9 aux 9 mode 9; wma rate 9 code 9 stereo; vorbis rate 128"},
        TransferCase{"WaveWritesNothing",
                     {"format WAVE (*.wav)"},
                     "mp3 quality 9 rate 9 aux 9 mode 9; wma rate 9 code 9 stereo; vorbis rate 9"}),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

}  // namespace
