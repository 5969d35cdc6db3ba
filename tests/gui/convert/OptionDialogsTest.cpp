// The converter's "Mp3 Option" and "Ogg Vorbis Option" dialogs under the
// offscreen platform: their load, control and apply rules, and files
// converted by the window after Ok, read back by mediainfo and from the
// files' own headers.
#include "support/ConvertTestFiles.h"
#include "gui/convert/frmMP3.h"
#include "gui/convert/frmOgg.h"
#include "gui/convert/frmconverter.h"

#include "core/convert/AudioFile.h"
#include "support/DiscTestSupport.h"
#include "support/ModalAnswer.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace ConvertTest;

namespace {

// Collects every item text of the combo box in order, so a whole list can be compared in one
// expectation; an empty box gives an empty list.
QStringList entries(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// Each test gets its own temporary data folders, a message-box recorder handed to the converter
// window, and a shown converter; the option dialogs take this converter as their owner, so it must
// exist before any dialog is built.
class OptionDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops the test before any window is made if the data folders could not be set up.
        ASSERT_TRUE(folders.ok());
        converter = std::make_unique<frmconverter>(messages);
        // A fixed position gives the geometry checks a known frame to compare the dialog's top and
        // centre against.
        converter->move(120, 90);
        converter->show();
    }
    // Returns a reference into the converter's writer, so assignments made before opening are what
    // the dialog loads, and reads after Apply or Ok see what the dialog wrote.
    Mp3Settings& settings() { return converter->FileW->Mp3Settings(); }
    // The output combo is indexed by the enum's value, so OutputFormat must list the formats in
    // the combo's order.
    void choose(OutputFormat format) { converter->cbooutput->setCurrentIndex(int(format)); }
    // The writer's description is the one entry of the rate list, selected.
    void expectRateListShowsTheWriter() {
        // After an Apply or Ok the rate list holds exactly one entry, the writer's FormatText, and
        // it is the current one.
        EXPECT_EQ(entries(converter->cborate), QStringList{converter->FileW->FormatText()});
        EXPECT_EQ(converter->cborate->currentIndex(), 0);
    }
    // "Set" opens the dialog of the format chosen; `use` works it and
    // closes it.
    template <typename Dialog>
    void useOptionsOf(OutputFormat format, const std::function<void(Dialog&)>& use) {
        // The format is chosen first, so that the "Set" button opens that format's dialog rather
        // than the other one.
        choose(format);
        // The answer is registered before the click that opens the dialog, so it is in place when
        // the dialog appears.
        ModalAnswer answer([&](QWidget* modal) {
            auto* dialog = qobject_cast<Dialog*>(modal);
            // An ASSERT inside the lambda returns from the lambda only, not from the test.
            ASSERT_NE(dialog, nullptr);
            use(*dialog);
            // Cancel is clicked only when `use` left the dialog open, for example when it set
            // controls without pressing Ok, so the dialog is always closed before the test goes
            // on.
            if (dialog->isVisible())
                dialog->cmdCancel->click();
        });
        converter->cmdMP3->click();
        // Fails when no dialog appeared at all, which would otherwise go unnoticed because `use`
        // would never run.
        EXPECT_TRUE(answer.seen());
    }
    // The tone converted by the window as it is set; the path of the file.
    QString convertTone() {
        // The tone is copied into `sources` under a fixed name, so every test converts the same
        // input.
        converter->listbox->addItem(copyInto(toneWav(), sources.path(), "tone.wav"));
        // The trailing slash makes the output a folder; the converter chooses the file name.
        converter->outputfile->setText(out.path() + "/");
        converter->cmdConvert->click();
        const QStringList made = filesIn(out.path());
        EXPECT_EQ(made.size(), 1);
        // Returns an empty path when nothing was made, so callers never index an empty list.
        return made.isEmpty() ? QString() : out.filePath(made.first());
    }

    TestSupport::TempDataFolders folders;
    RecordingMessageBoxes messages;
    std::unique_ptr<frmconverter> converter;
    // Both folders are deleted with the fixture, so every test starts with an empty output folder.
    QTemporaryDir sources, out;
};

// ---- "Mp3 Option" ----

class Mp3Dialog : public OptionDialogs {
protected:
    // Builds the dialog directly and shows it without a modal loop, so the test keeps control and
    // can drive it; the unique_ptr destroys it at the end of the test.
    std::unique_ptr<frmMP3> open() {
        auto dialog = std::make_unique<frmMP3>(*converter);
        dialog->show();
        return dialog;
    }
};

TEST_F(Mp3Dialog, OpensOnGeneralWithTheWritersSettingsUnderTheConvertersTop) {
    // These values are set before opening so that the checks below test what the dialog loads.
    settings().CbrBitrate = 192;
    settings().VbrMaxBitrate = 256;
    settings().EncodeQuality = 7;
    settings().StereoMode = 4;
    settings().AthMode = 3;
    settings().Emphasis = 2;
    settings().CrcProtection = true;
    settings().HighpassFrequency = 120;
    settings().HighpassWidth = 40;
    const auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), "Mp3 Option");
    // Either form keeps the dialog tied to the converter: a modal dialog or one parented to it.
    EXPECT_TRUE(dialog->isModal() || dialog->parentWidget() == converter.get());
    EXPECT_EQ(dialog->frameGeometry().top(), converter->frameGeometry().top());
    EXPECT_EQ(dialog->frameGeometry().center().x(), converter->frameGeometry().center().x())
        << "centred on the converter, within a pixel";
    QStringList tabs;
    for (int i = 0; i < dialog->tabMP3->count(); ++i)
        tabs << dialog->tabMP3->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"General", "Filtering", "VBR", "Expert", "Preset", "Alt-Preset"}));
    EXPECT_EQ(dialog->tabMP3->currentIndex(), frmMP3::GeneralTab);

    // Slider positions index a table of rates; 192 kbit sits at position 11 and 256 kbit at 13,
    // and the frame titles show the kbit value itself.
    EXPECT_EQ(dialog->sldrBitrate->value(), 11);
    EXPECT_EQ(dialog->frmBitrate->title(), "Current bitrate: 192 kbit");
    EXPECT_EQ(dialog->sldrVbrBitrate->value(), 13);
    EXPECT_EQ(dialog->lblVbrBitrate->text(), "Current bitrate: 256 kbit");
    EXPECT_EQ(dialog->sldrQuality->value(), 7);
    // StereoMode 4 is shown as "Dual Channels", AthMode 3 below as "only for short blocks" and
    // Emphasis 2 as "citt j.17".
    EXPECT_EQ(dialog->cmbChMode->currentText(), "Dual Channels");
    // These three come from the writer's defaults, which the test leaves untouched; VbrMethod
    // starts at -1, shown as "None".
    EXPECT_EQ(dialog->cmbVBRCodingMethod->currentText(), "None");
    EXPECT_EQ(dialog->udVbrQuality->value(), 4);
    EXPECT_EQ(dialog->udAbrBitrate->value(), 128);
    EXPECT_EQ(dialog->cmbATHControl->currentText(), "only for short blocks");
    EXPECT_EQ(dialog->cmbEmphasis->currentText(), "citt j.17");
    EXPECT_TRUE(dialog->chErrorProtection->isChecked());
    EXPECT_TRUE(dialog->chBitReservoir->isChecked());
    EXPECT_TRUE(dialog->chShortBlocks->isChecked());
    EXPECT_FALSE(dialog->chStrictlyISOCompliance->isChecked());
    // A high-pass frequency other than -1 checks the filter box and enables its slider.
    EXPECT_TRUE(dialog->chHFilt->isChecked());
    EXPECT_EQ(dialog->Slider1->value(), 120);
    EXPECT_EQ(dialog->udHFiltW->value(), 40);
    EXPECT_TRUE(dialog->Slider1->isEnabled());
    // Both preset choices start at 1, with the first alternate preset checked and none of presets
    // 2 to 11.
    EXPECT_EQ(dialog->Preset, 1);
    EXPECT_EQ(dialog->AltPreset, 1);
    EXPECT_TRUE(dialog->opAltPreset[1]->isChecked());
    for (int n = 2; n <= 11; ++n)
        EXPECT_FALSE(dialog->opPreset[n]->isChecked()) << n;
}

TEST_F(Mp3Dialog, ABitRateTheTableLacksLeavesTheSliderAndApplyWritesTheSlidersRate) {
    const auto dialog = open();
    // The slider is moved first so that the load below must decide whether to keep its position.
    dialog->sldrBitrate->setValue(6);  // 64
    settings().CbrBitrate = 40;
    dialog->LoadMp3Settings();
    // The slider keeps position 6 because no position holds 40, yet the title shows the loaded 40
    // kbit.
    EXPECT_EQ(dialog->sldrBitrate->value(), 6);
    EXPECT_EQ(dialog->frmBitrate->title(), "Current bitrate: 40 kbit");
    dialog->cmdApply->click();
    // Apply writes the slider's rate, 64, not the 40 that was loaded and shown in the title.
    EXPECT_EQ(settings().CbrBitrate, 64);
    // Apply leaves the dialog open, unlike Ok.
    EXPECT_TRUE(dialog->isVisible());
    expectRateListShowsTheWriter();
    EXPECT_EQ(converter->cborate->currentText(), "MPEG Layer 3, 44.100 kHz, 64 kbit/s, Joint Stereo");
}

TEST_F(Mp3Dialog, SlidersShowTheirRateAndWriteOnlyTheEncoderQualityAtOnce) {
    const auto dialog = open();
    // Position 14 is 320 kbit; the title and tooltip change as soon as the slider moves, with no
    // Apply.
    dialog->sldrBitrate->setValue(14);
    EXPECT_EQ(dialog->frmBitrate->title(), "Current bitrate: 320 kbit");
    EXPECT_EQ(dialog->sldrBitrate->toolTip(), "320");
    dialog->sldrVbrBitrate->setValue(0);
    EXPECT_EQ(dialog->lblVbrBitrate->text(), "Current bitrate: 8 kbit");
    EXPECT_EQ(dialog->sldrVbrBitrate->toolTip(), "8");
    dialog->sldrQuality->setValue(9);
    dialog->cmdCancel->click();
    EXPECT_FALSE(dialog->isVisible());
    // 128 and 320 are the writer's defaults: slider moves alone write no bit rate, and Cancel
    // sends nothing.
    EXPECT_EQ(settings().CbrBitrate, 128);
    EXPECT_EQ(settings().VbrMaxBitrate, 320);
    EXPECT_EQ(settings().EncodeQuality, 9) << "Cancel does not undo the encoder quality";
}

TEST_F(Mp3Dialog, ApplyOnFilteringWritesAllFourTabs) {
    const auto dialog = open();
    // Controls on four tabs are set while the Filtering tab is current, to show that Apply does
    // not depend on the tab shown.
    dialog->sldrBitrate->setValue(3);               // General: 32
    dialog->cmbChMode->setCurrentIndex(1);          // General: Stereo
    dialog->chLFilt->setChecked(true);              // Filtering
    dialog->udLFiltF->setValue(14000);
    dialog->chHFilt->setChecked(false);
    dialog->cmbVBRCodingMethod->setCurrentIndex(5);  // VBR: ABR
    dialog->udAbrBitrate->setValue(200);
    dialog->sldrVbrBitrate->setValue(12);           // 224
    dialog->chStrictlyEnforceMinBitrate->setChecked(true);
    dialog->chStrictlyISOCompliance->setChecked(true);  // Expert
    dialog->chBitReservoir->setChecked(false);
    dialog->cmbATHControl->setCurrentIndex(2);
    dialog->cmbEmphasis->setCurrentIndex(1);
    dialog->tabMP3->setCurrentIndex(frmMP3::FilteringTab);
    dialog->cmdApply->click();

    const Mp3Settings& s = settings();
    EXPECT_EQ(s.CbrBitrate, 32);
    // Channel-mode position 1 ("Stereo") writes two channels and StereoMode 1.
    EXPECT_EQ(s.ChannelCount, 2);
    EXPECT_EQ(s.StereoMode, 1);
    EXPECT_EQ(s.LowpassFrequency, 14000);
    // Unchecking the high-pass box writes -1 whatever the slider shows.
    EXPECT_EQ(s.HighpassFrequency, -1);
    // Combo position 5 ("ABR") is stored as VbrMethod 4, so position and stored value are not the
    // same number.
    EXPECT_EQ(s.VbrMethod, 4);
    EXPECT_EQ(s.AbrBitrate, 200);
    EXPECT_EQ(s.VbrMaxBitrate, 224);
    EXPECT_TRUE(s.EnforceMinBitrate);
    EXPECT_TRUE(s.StrictIso);
    EXPECT_FALSE(s.BitReservoir);
    EXPECT_EQ(s.AthMode, 2);
    EXPECT_EQ(s.Emphasis, 1);
    EXPECT_EQ(converter->cborate->currentText(), "MPEG Layer 3, 44.100 kHz, ABR 200 kbit/s, Stereo");
}

TEST_F(Mp3Dialog, MonoWritesOnlyTheChannelCount) {
    // StereoMode 3 is loaded as "Forced Joint Stereo".
    settings().StereoMode = 3;
    const auto dialog = open();
    EXPECT_EQ(dialog->cmbChMode->currentText(), "Forced Joint Stereo");
    dialog->cmbChMode->setCurrentIndex(0);
    dialog->cmdOk->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(settings().ChannelCount, 1);
    // Mono changes only the channel count; the stored stereo mode is kept and takes effect again
    // when stereo is chosen.
    EXPECT_EQ(settings().StereoMode, 3);
    EXPECT_EQ(converter->cborate->currentText(), "MPEG Layer 3, 44.100 kHz, 128 kbit/s, Mono");
}

TEST_F(Mp3Dialog, FiltersOffAndWidthsOfZeroShowTheirStandInsAndAreWrittenBackAsShown) {
    // -1 frequencies mean a filter is off, and widths of 0 have no usable value to load.
    settings().HighpassFrequency = -1;
    settings().LowpassFrequency = -1;
    settings().HighpassWidth = 0;
    settings().LowpassWidth = 0;
    const auto dialog = open();
    EXPECT_FALSE(dialog->chHFilt->isChecked());
    // With its filter off the high-pass group shows 30 Hz and width 5, disabled; the low-pass
    // group shows 15160 and 760.
    EXPECT_EQ(dialog->Slider1->value(), 30);
    EXPECT_EQ(dialog->udHFiltW->value(), 5);
    EXPECT_FALSE(dialog->Slider1->isEnabled());
    EXPECT_FALSE(dialog->udHFiltW->isEnabled());
    EXPECT_FALSE(dialog->chLFilt->isChecked());
    EXPECT_EQ(dialog->udLFiltF->value(), 15160);
    EXPECT_EQ(dialog->udLFiltW->value(), 760);
    EXPECT_FALSE(dialog->udLFiltF->isEnabled());
    // A click, not setChecked, so the handler that enables the filter's controls runs.
    dialog->chLFilt->click();
    EXPECT_TRUE(dialog->udLFiltF->isEnabled());
    EXPECT_TRUE(dialog->udLFiltW->isEnabled());
    dialog->cmdApply->click();
    // The high-pass box is still unchecked, so its frequency stays -1 while its shown width of 5
    // is written back.
    EXPECT_EQ(settings().HighpassFrequency, -1);
    EXPECT_EQ(settings().HighpassWidth, 5);
    // The low-pass values written are the ones shown, 15160 Hz and 760 wide, since they were never
    // edited.
    EXPECT_EQ(settings().LowpassFrequency, 15160);
    EXPECT_EQ(settings().LowpassWidth, 760);
}

// What each coding method enables on the "VBR" tab.
TEST_F(Mp3Dialog, CodingMethodEnablesWhatItUses) {
    // One row per coding-method position: whether the shared VBR controls, the quality spin box
    // and the ABR bit rate should be enabled.
    struct Case {
        int position;
        bool vbr, quality, abr;
    };
    // Position 0 ("None") disables everything, positions 1 to 4 enable the VBR controls and the
    // quality, and position 5 ("ABR") enables the VBR controls and the ABR bit rate but not the
    // quality.
    const Case cases[] = {{0, false, false, false}, {1, true, true, false}, {2, true, true, false},
                          {3, true, true, false},   {4, true, true, false}, {5, true, false, true}};
    const auto dialog = open();
    for (const Case& c : cases) {
        dialog->cmbVBRCodingMethod->setCurrentIndex(c.position);
        const QString method = dialog->cmbVBRCodingMethod->currentText();
        for (QWidget* w : std::initializer_list<QWidget*>{dialog->frmVbrBitrate, dialog->frmAdvanced,
                                                         dialog->sldrVbrBitrate, dialog->chWriteVBRHeader,
                                                         dialog->chStrictlyEnforceMinBitrate})
            EXPECT_EQ(w->isEnabled(), c.vbr) << method.toStdString() << " " << w->metaObject()->className();
        EXPECT_EQ(dialog->udVbrQuality->isEnabled(), c.quality) << method.toStdString();
        EXPECT_EQ(dialog->udAbrBitrate->isEnabled(), c.abr) << method.toStdString();
    }
}

TEST_F(Mp3Dialog, ApplyOnPresetWithoutAChoiceSendsOneWhichChangesNothing) {
    settings().CbrBitrate = 224;
    settings().ChannelCount = 1;
    // A copy of every field, compared whole after Apply.
    const Mp3Settings before = settings();
    const auto dialog = open();
    dialog->tabMP3->setCurrentIndex(frmMP3::PresetTab);
    // Position 0 would write 8 kbit if the General tab's values were applied from the Preset tab.
    dialog->sldrBitrate->setValue(0);  // not written from this tab
    dialog->cmdApply->click();
    EXPECT_EQ(dialog->Preset, 1);
    // Apply on the Preset tab sends preset 1, which leaves every setting as it was, including the
    // 224 kbit and the single channel.
    EXPECT_EQ(settings(), before);
    // After Apply the dialog loads again from the writer, so the slider returns to position 12
    // (224 kbit) and drops the 0 set above.
    EXPECT_EQ(dialog->sldrBitrate->value(), 12) << "loaded again: 224";
    expectRateListShowsTheWriter();
}

TEST_F(Mp3Dialog, PresetsAreTakenOnApplyAndShown) {
    const auto dialog = open();
    dialog->tabMP3->setCurrentIndex(frmMP3::PresetTab);
    // Clicking an option only records its number; settings change only on Apply or Ok.
    dialog->opPreset[5]->click();  // "Voice"
    EXPECT_EQ(dialog->Preset, 5);
    EXPECT_EQ(settings().VbrMethod, -1) << "nothing written before Apply";
    dialog->cmdApply->click();
    // The controls now show what the preset wrote: ABR at 56 kbit, Mono.
    EXPECT_EQ(dialog->cmbVBRCodingMethod->currentText(), "ABR");
    EXPECT_EQ(dialog->udAbrBitrate->value(), 56);
    EXPECT_EQ(dialog->cmbChMode->currentText(), "Mono");
    EXPECT_EQ(converter->cborate->currentText(), "MPEG Layer 3, 44.100 kHz, ABR 56 kbit/s, Mono");

    dialog->tabMP3->setCurrentIndex(frmMP3::AltPresetTab);
    dialog->opAltPreset[5]->click();  // "Insane"
    EXPECT_EQ(dialog->AltPreset, 5);
    // Ok on the Alt-Preset tab applies alternate preset 5 and closes the dialog.
    dialog->cmdOk->click();
    // Alternate preset 5 writes constant 320 kbit, Joint Stereo, and turns VBR off (-1).
    EXPECT_EQ(settings().VbrMethod, -1);
    EXPECT_EQ(settings().CbrBitrate, 320);
    EXPECT_EQ(converter->cborate->currentText(), "MPEG Layer 3, 44.100 kHz, 320 kbit/s, Joint Stereo");
}

TEST_F(Mp3Dialog, EveryOpeningStartsThePresetChoicesFromOne) {
    auto dialog = open();
    dialog->opPreset[8]->click();
    dialog->opAltPreset[3]->click();
    // Closing without Apply sends nothing.
    dialog->close();
    // The new dialog replaces the old one, which the unique_ptr destroys.
    dialog = open();
    // The clicked options 8 and 3 were not kept: every new dialog starts both choices at 1.
    EXPECT_EQ(dialog->Preset, 1);
    EXPECT_EQ(dialog->AltPreset, 1);
}

// What the dialog sets is what the window's next file carries.
struct Mp3FileCase {
    const char* name;
    std::function<void(frmMP3&)> set;
    QMap<QString, QString> mediainfo;
    // Each part is matched as a whole run of space-separated words.
    QStringList lameSettings;  // parts of mediainfo's "Encoded_Library_Settings"
    // The low-pass frequency read back from the file's LAME tag.
    int lowpassHz;             // in LAME's tag; LAME's own choice at -V 2 is 18500
};

class Mp3DialogFiles : public OptionDialogs, public ::testing::WithParamInterface<Mp3FileCase> {};

// Runs the whole path: "Set" opens the dialog, the case sets it, Ok closes it, the window converts
// the tone, and the file is read back.
TEST_P(Mp3DialogFiles, AFileConvertedAfterOkCarriesTheMode) {
    const Mp3FileCase& c = GetParam();
    useOptionsOf<frmMP3>(OutputFormat::Mp3, [&](frmMP3& dialog) {
        c.set(dialog);
        dialog.cmdOk->click();
    });
    const QString file = convertTone();
    const QMap<QString, QString> facts = mediaInfoAudio(file);
    // Only the listed mediainfo keys are compared; any others are ignored.
    for (auto fact = c.mediainfo.begin(); fact != c.mediainfo.end(); ++fact)
        EXPECT_EQ(facts.value(fact.key()), fact.value()) << fact.key().toStdString();
    // The padding lets every part, the first and last included, be matched between spaces, so "-b
    // 64" cannot match inside "-b 640".
    const QString lame = " " + facts.value("Encoded_Library_Settings") + " ";
    for (const QString& part : c.lameSettings)
        EXPECT_TRUE(lame.contains(" " + part + " ")) << part.toStdString() << " in " << lame.toStdString();
    EXPECT_EQ(readLameTag(file).lowpassHz, c.lowpassHz);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mp3DialogFiles,
    ::testing::Values(
        Mp3FileCase{"MonoCbr64WithLowpass",
                    [](frmMP3& d) {
                        // Position 6 is 64 kbit CBR and position 0 is Mono; the low-pass of 11000
                        // Hz shows in LAME's settings as "-lowpass 11".
                        d.sldrBitrate->setValue(6);
                        d.cmbChMode->setCurrentIndex(0);
                        d.tabMP3->setCurrentIndex(frmMP3::FilteringTab);
                        d.chLFilt->setChecked(true);
                        d.udLFiltF->setValue(11000);
                    },
                    {{"BitRate_Mode", "CBR"}, {"BitRate", "64000"}, {"Channels", "1"}},
                    {"-m m", "-b 64", "-lowpass 11"},
                    11000},
        Mp3FileCase{"MtrhVbrStereo",
                    [](frmMP3& d) {
                        d.tabMP3->setCurrentIndex(frmMP3::VbrTab);
                        // Position 4 is the method that LAME reports as "--vbr-new", and quality 2
                        // gives "-V 2".
                        d.cmbVBRCodingMethod->setCurrentIndex(4);
                        d.udVbrQuality->setValue(2);
                        d.cmbChMode->setCurrentIndex(1);
                    },
                    {{"BitRate_Mode", "VBR"}, {"Channels", "2"}},
                    {"-m s", "-V 2", "--vbr-new"},
                    18500},
        Mp3FileCase{"AltPresetStandard",
                    [](frmMP3& d) {
                        d.tabMP3->setCurrentIndex(frmMP3::AltPresetTab);
                        // Alternate preset 2 gives the same "-V 2 --vbr-new" as the case above, so
                        // both files carry the same low-pass.
                        d.opAltPreset[2]->click();
                    },
                    {{"BitRate_Mode", "VBR"}, {"Channels", "2"}},
                    {"-V 2", "--vbr-new"},
                    18500}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- "Ogg Vorbis Option" ----

class OggDialog : public OptionDialogs {
protected:
    std::unique_ptr<frmOgg> open() {
        // Ogg Vorbis is chosen before the dialog is built, so the converter is set to that format
        // when the dialog loads.
        choose(OutputFormat::OggVorbis);
        auto dialog = std::make_unique<frmOgg>(*converter);
        dialog->show();
        return dialog;
    }
};

TEST_F(OggDialog, OpensWithItsLoadValuesUnderTheConvertersTop) {
    const auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), "Ogg Vorbis Option");
    EXPECT_EQ(dialog->frameGeometry().top(), converter->frameGeometry().top());
    // Nominal and minimum sliders both load at position 2, 128 kbit; the maximum label shows 128
    // too.
    EXPECT_EQ(dialog->sldrBitrate->value(), 2);
    EXPECT_EQ(dialog->lblBitrate->text(), "Current nominal bitrate: 128 kbit");
    EXPECT_EQ(dialog->sldrMinBitrate->value(), 2);
    EXPECT_EQ(dialog->lblMinBitrate->text(), "Current min bitrate: 128 kbit");
    EXPECT_EQ(dialog->lblMaxBitrate->text(), "Current max bitrate: 128 kbit");
    // The quality slider counts hundredths, so 300 is quality 3.0.
    EXPECT_EQ(dialog->sldrQuality->value(), 300);
    // Both frames start disabled and their boxes unchecked, so only the nominal bit rate is in
    // use.
    EXPECT_FALSE(dialog->frmVbr->isEnabled());
    EXPECT_FALSE(dialog->frmQuality->isEnabled());
    EXPECT_TRUE(dialog->sldrBitrate->isEnabled());
    EXPECT_TRUE(dialog->chVbr->isEnabled());
    EXPECT_TRUE(dialog->chQuality->isEnabled());
    EXPECT_FALSE(dialog->chVbr->isChecked());
    EXPECT_FALSE(dialog->chQuality->isChecked());
}

TEST_F(OggDialog, SlidersSetTheirVariableLabelAndTooltip) {
    const auto dialog = open();
    // Each slider writes its value into `options` at once; positions 1, 4 and 6 are 112, 192 and
    // 320 kbit.
    dialog->sldrBitrate->setValue(4);
    EXPECT_EQ(dialog->options.Bitrate, 192);
    EXPECT_EQ(dialog->lblBitrate->text(), "Current nominal bitrate: 192 kbit");
    EXPECT_EQ(dialog->sldrBitrate->toolTip(), "192");
    dialog->sldrMinBitrate->setValue(1);
    EXPECT_EQ(dialog->options.MinBitrate, 112);
    EXPECT_EQ(dialog->lblMinBitrate->text(), "Current min bitrate: 112 kbit");
    dialog->sldrMaxBitrate->setValue(6);
    EXPECT_EQ(dialog->options.MaxBitrate, 320);
    EXPECT_EQ(dialog->sldrMaxBitrate->toolTip(), "320");
    dialog->sldrQuality->setValue(350);
    EXPECT_EQ(dialog->options.Quality, 350);
    // 350 hundredths show as quality " 3.5", with a leading space.
    EXPECT_EQ(dialog->sldrQuality->toolTip(), " 3.5");
}

TEST_F(OggDialog, UncheckingVbrDisablesItsSlidersButLeavesItsFrame) {
    const auto dialog = open();
    // The first click checks VBR and enables the minimum and maximum sliders.
    dialog->chVbr->click();
    EXPECT_TRUE(dialog->options.VbrEnabled);
    EXPECT_TRUE(dialog->frmVbr->isEnabled());
    EXPECT_TRUE(dialog->sldrMinBitrate->isEnabled());
    EXPECT_TRUE(dialog->sldrMaxBitrate->isEnabled());
    dialog->chVbr->click();
    EXPECT_FALSE(dialog->options.VbrEnabled);
    // Unchecking disables only the two sliders; the frame stays enabled, and the quality frame is
    // untouched.
    EXPECT_TRUE(dialog->frmVbr->isEnabled());
    EXPECT_FALSE(dialog->sldrMinBitrate->isEnabled());
    EXPECT_FALSE(dialog->sldrMaxBitrate->isEnabled());
    EXPECT_FALSE(dialog->frmQuality->isEnabled());
}

TEST_F(OggDialog, QualityTakesPrecedenceOverVbr) {
    const auto dialog = open();
    dialog->chVbr->click();
    // Checking quality with VBR already checked disables the VBR box, its frame and every bit-rate
    // slider, nominal included.
    dialog->chQuality->click();
    EXPECT_TRUE(dialog->options.QualityEnabled);
    EXPECT_FALSE(dialog->chVbr->isEnabled());
    EXPECT_FALSE(dialog->frmVbr->isEnabled());
    EXPECT_FALSE(dialog->sldrBitrate->isEnabled());
    EXPECT_FALSE(dialog->sldrMinBitrate->isEnabled());
    EXPECT_TRUE(dialog->frmQuality->isEnabled());
    EXPECT_TRUE(dialog->sldrQuality->isEnabled());
    dialog->chQuality->click();
    EXPECT_FALSE(dialog->options.QualityEnabled);
    // Unchecking quality gives back the VBR box and the nominal slider, and the VBR sliders follow
    // the still-checked VBR box.
    EXPECT_TRUE(dialog->chVbr->isEnabled());
    EXPECT_TRUE(dialog->sldrBitrate->isEnabled());
    EXPECT_TRUE(dialog->sldrMinBitrate->isEnabled()) << "VBR is still checked";
    EXPECT_FALSE(dialog->sldrQuality->isEnabled());
}

// Apply sends one of the three forms of SetVorbis; the writer's description
// tells which, and the rate list shows it.
TEST_F(OggDialog, ApplySendsTheFormTheCheckBoxesChoose) {
    // The case's name labels a failure; `set` works the dialog; `formatText` is what Apply must
    // leave as the writer's description.
    struct Case {
        const char* name;
        std::function<void(frmOgg&)> set;
        QString formatText;
    };
    const Case cases[] = {
        {"nominal alone", [](frmOgg& d) { d.sldrBitrate->setValue(3); },
         "Ogg Vorbis 44.100 kHz, Stereo, 160 kbit/s nominal"},
        {"with minimum and maximum, a minimum above the maximum as chosen",
         [](frmOgg& d) {
             d.chVbr->click();
             // Position 5 is 256 kbit and position 1 is 112 kbit: the minimum is sent above the
             // maximum, unchanged, and the nominal stays at the loaded 128.
             d.sldrMinBitrate->setValue(5);
             d.sldrMaxBitrate->setValue(1);
         },
         "Ogg Vorbis 44.100 kHz, Stereo, 128 kbit/s nominal, min 256, max 112"},
        {"quality, whatever the bit-rate sliders show",
         [](frmOgg& d) {
             d.sldrBitrate->setValue(6);
             d.chVbr->click();
             d.chQuality->click();
             // 450 hundredths are sent as quality 4.50; the nominal slider at position 6 is left
             // out of the description.
             d.sldrQuality->setValue(450);
         },
         "Ogg Vorbis 44.100 kHz, Stereo, quality 4.50"},
    };
    for (const Case& c : cases) {
        // A new dialog for each case; it loads the default values again and is destroyed at the
        // end of the iteration.
        const auto dialog = open();
        c.set(*dialog);
        dialog->cmdApply->click();
        // Apply leaves the dialog open.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(converter->FileW->FormatText(), c.formatText) << c.name;
        expectRateListShowsTheWriter();
    }
}

TEST_F(OggDialog, CancelSendsNothingAndEveryOpeningStartsAfresh) {
    auto dialog = open();
    const QString before = converter->FileW->FormatText();
    dialog->sldrBitrate->setValue(6);
    dialog->chQuality->click();
    dialog->cmdCancel->click();
    // Neither the slider move nor the quality box reached the writer.
    EXPECT_EQ(converter->FileW->FormatText(), before);
    dialog = open();
    // The new dialog loads 128 kbit and an unchecked quality box again, not the cancelled choices.
    EXPECT_EQ(dialog->options.Bitrate, 128);
    EXPECT_FALSE(dialog->chQuality->isChecked());
}

struct OggFileCase {
    const char* name;
    std::function<void(frmOgg&)> set;
    // A field that is not set is expected as -1.
    int maximum, nominal, minimum;  // bit/s in the identification header
};

class OggDialogFiles : public OptionDialogs, public ::testing::WithParamInterface<OggFileCase> {};

TEST_P(OggDialogFiles, AFileConvertedAfterOkCarriesTheBitRates) {
    const OggFileCase& c = GetParam();
    useOptionsOf<frmOgg>(OutputFormat::OggVorbis, [&](frmOgg& dialog) {
        c.set(dialog);
        dialog.cmdOk->click();
    });
    // Ok refreshes the rate list before anything is converted.
    expectRateListShowsTheWriter();
    const QString file = convertTone();
    const VorbisIdentification id = readVorbisIdentification(file);
    ASSERT_TRUE(id.found);
    EXPECT_EQ(id.sampleRate, 44100);
    EXPECT_EQ(id.channels, 2);
    EXPECT_EQ(id.maximum, c.maximum);
    EXPECT_EQ(id.nominal, c.nominal);
    EXPECT_EQ(id.minimum, c.minimum);
    EXPECT_EQ(probe(file).codec, "vorbis");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OggDialogFiles,
    ::testing::Values(OggFileCase{"Nominal192", [](frmOgg& d) { d.sldrBitrate->setValue(4); }, -1, 192000, -1},
                      OggFileCase{"Vbr112To256",
                                  [](frmOgg& d) {
                                      // Position 1 is a minimum of 112000 and position 5 a maximum
                                      // of 256000, with the nominal left at the loaded 128000.
                                      d.chVbr->click();
                                      d.sldrMinBitrate->setValue(1);
                                      d.sldrMaxBitrate->setValue(5);
                                  },
                                  256000, 128000, 112000},
                      // libvorbis writes a quality mode with its own
                      // nominal rate and no bounds.
                      OggFileCase{"Quality8",
                                  [](frmOgg& d) {
                                      // 800 hundredths is quality 8.
                                      d.chQuality->click();
                                      d.sldrQuality->setValue(800);
                                  },
                                  0, 256000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
