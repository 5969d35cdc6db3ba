// The File Converter window under the offscreen platform: the output panel's
// rules per format, the file list, and runs with real files.
#include "support/ConvertTestFiles.h"
#include "gui/convert/frmconverter.h"

#include "core/convert/AudioFile.h"
#include "core/settings/Registry.h"
#include "gui/controls/ButtonEx.h"
#include "gui/controls/cpvProgressBar.h"
#include "gui/files/FolderChooser.h"
#include "support/DiscTestSupport.h"
#include "support/ModalAnswer.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace ConvertTest;
using Icon = RecordingMessageBoxes::Icon;

namespace {

// Copies every entry's text in list order, so a whole combo box can be compared with an expected
// list in one check.
QStringList entries(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// Same as the combo box version but for the file list; item(i) is valid for every i below count().
QStringList entries(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Frequency entries for most formats. In this list, 44,100 kHz is at index 6.
const QStringList kEight = {"8,000 kHz",  "11,025 kHz", "16,000 kHz", "22,050 kHz",
                            "24,000 kHz", "32,000 kHz", "44,100 kHz", "48,000 kHz"};
// Shorter list that MS ADPCM and GSM show. Here 44,100 kHz is at index 3, so the same rate sits at
// a different index than in kEight.
const QStringList kFour = {"8,000 kHz", "11,025 kHz", "22,050 kHz", "44,100 kHz"};

// Every test gets a new window wired to recording message boxes, so shown messages can be read
// back instead of blocking. It also gets two temporary directories, one for sources and one for
// output, which are removed when the test ends.
class ConverterWindow : public ::testing::Test {
protected:
    // The window is built only after the temporary data folders are confirmed, so no window is
    // created if they failed.
    void SetUp() override {
        ASSERT_TRUE(folders.ok());
        window = std::make_unique<frmconverter>(messages);
    }
    // Casts the enum straight to a combo index, so OutputFormat values must follow the combo's
    // entry order. Qt emits an index change only when the index differs, so choosing the format
    // already shown triggers nothing.
    void choose(OutputFormat format) { window->cbooutput->setCurrentIndex(int(format)); }
    void addEntries(const QStringList& paths) {
        for (const QString& path : paths)
            window->listbox->addItem(path);
    }
    // Adds the trailing slash because the window keeps folders in that form (see the Save to test,
    // which expects chosen + "/").
    void setOutputFolder(const QString& folder) { window->outputfile->setText(folder + "/"); }
    // Results are checked right after this returns, so a run ends, by finishing or by being
    // cancelled, inside the click.
    void convert() { window->cmdConvert->click(); }

    // Provides the data folders the window and SettingsStore use during the test.
    TestSupport::TempDataFolders folders;
    RecordingMessageBoxes messages;
    // Owned here so each test's window is destroyed at teardown. One test instead makes its own
    // window that deletes itself on close.
    std::unique_ptr<frmconverter> window;
    // sources holds input copies and out receives converted files.
    QTemporaryDir sources, out;
};

// On opening, MP3 fixes the frequency and channel controls: both show 44,100 stereo and both are
// disabled. The Set button is shown and the G.723 bits list is hidden.
TEST_F(ConverterWindow, OpensOnMp3At44100StereoWithTheWritersDescription) {
    EXPECT_EQ(window->windowTitle(), "File Converter");
    EXPECT_EQ(window->cbooutput->count(), 13);
    EXPECT_EQ(window->cbooutput->currentText(), "MPEG (*.mp3)");
    EXPECT_EQ(window->cbohz->currentText(), "44,100 kHz");
    EXPECT_FALSE(window->cbohz->isEnabled());
    EXPECT_TRUE(window->opChannels[2]->isChecked());
    EXPECT_FALSE(window->opChannels[2]->isEnabled());
    EXPECT_FALSE(window->cmdMP3->isHidden());
    EXPECT_TRUE(window->cmbG723Bits->isHidden());
    EXPECT_EQ(entries(window->cborate), QStringList{"MPEG Layer 3, 44.100 kHz, 128 kbit/s, Joint Stereo"});
    EXPECT_EQ(window->outputfile->text(), "") << "no save2 setting yet";
    EXPECT_EQ(window->Frequency, 44100);
    EXPECT_EQ(window->CHANNELS, 2);
    // Both the reader and the writer start with StartFlag set.
    EXPECT_TRUE(window->FileW->StartFlag && window->FileR->StartFlag);
}

// What choosing each format shows, starting from the window as it opens.
struct PanelCase {
    // Selected through choose(), so the value is also the combo index.
    OutputFormat format;
    QStringList frequencies;
    bool frequencyEnabled;
    // Channel controls: whether each radio button is enabled, and whether mono ends up checked
    // after the choice.
    bool monoEnabled, stereoEnabled, monoChecked;
    QStringList bits;  // empty: the bits list is hidden
    // Whether the Set button (cmdMP3) is visible for this format.
    bool setShown;
    bool rateEnabled;
    QStringList rate;
    // Index of the selected rate entry, used where the list holds more than one profile.
    int rateSelected;
    // Codec the writer reports after the choice, showing whether the window passed the format on.
    WriterCodec codec;
};

// Parameterised version of the fixture. Each case starts from a freshly opened window, so every
// case checks the change away from MP3.
class PanelRules : public ConverterWindow, public ::testing::WithParamInterface<PanelCase> {};

// Whatever the format, the frequency combo is expected to reselect 44,100 kHz and Frequency to
// read 44100. This holds even where the rate text says 8 kHz only.
TEST_P(PanelRules, ChoosingTheFormatSetsThePanelAndTheWriter) {
    const PanelCase& c = GetParam();
    choose(c.format);
    EXPECT_EQ(entries(window->cbohz), c.frequencies);
    EXPECT_EQ(window->cbohz->currentText(), "44,100 kHz");
    EXPECT_EQ(window->Frequency, 44100);
    EXPECT_EQ(window->cbohz->isEnabled(), c.frequencyEnabled);
    EXPECT_EQ(window->opChannels[1]->isEnabled(), c.monoEnabled);
    EXPECT_EQ(window->opChannels[2]->isEnabled(), c.stereoEnabled);
    EXPECT_EQ(window->opChannels[1]->isChecked(), c.monoChecked);
    // CHANNELS must follow the mono radio: 1 when checked, 2 otherwise.
    EXPECT_EQ(window->CHANNELS, c.monoChecked ? 1 : 2);
    EXPECT_EQ(window->cmbG723Bits->isHidden(), c.bits.isEmpty());
    // The bits list is only checked for the formats that show it. Each of those opens on "5 Bit".
    if (!c.bits.isEmpty()) {
        EXPECT_EQ(entries(window->cmbG723Bits), c.bits);
        EXPECT_EQ(window->cmbG723Bits->currentText(), "5 Bit");
    }
    // cmdMP3 is the Set button. It is compared as "shown", not "hidden".
    EXPECT_EQ(!window->cmdMP3->isHidden(), c.setShown);
    EXPECT_EQ(window->cborate->isEnabled(), c.rateEnabled);
    EXPECT_EQ(entries(window->cborate), c.rate);
    EXPECT_EQ(window->cborate->currentIndex(), c.rateSelected);
    EXPECT_EQ(window->FileW->Format().codec, c.codec);
    // No format in this table may raise a message box when chosen.
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Builds the 33 Windows Media profile texts from a fresh writer, profiles 1 to 33 in order. The
// expected list therefore follows the writer's own wording, and list index 27 corresponds to
// profile 28.
QStringList wmaTexts() {
    QStringList texts;
    AudioFile writer;
    for (int n = 1; n <= 33; ++n) {
        writer.SelectWmaProfile(n);
        texts << writer.FormatText();
    }
    return texts;
}

// MP3 rate text, shared by the MP3 case and the WAVE case that leaves the list untouched.
const QString kMp3Text = "MPEG Layer 3, 44.100 kHz, 128 kbit/s, Joint Stereo";

// Each generated test is named by the format's integer value. ACM has no case here because
// choosing it opens a dialog.
INSTANTIATE_TEST_SUITE_P(
    Formats, PanelRules,
    ::testing::Values(
        PanelCase{OutputFormat::Mp3, kEight, false, false, false, false, {}, true, true, {kMp3Text}, 0, WriterCodec::Mp3},
        PanelCase{OutputFormat::Mp2, kEight, true, true, true, false, {}, false, true,
                  {"MPEG Layer 2, 44.100 kHz, 192 kbit/s, Stereo"}, 0, WriterCodec::Mp2},
        // WAVE tells the writer nothing and leaves the rate list as MP3 left it, disabled.
        PanelCase{OutputFormat::Wave, kEight, true, true, true, false, {}, false, false, {kMp3Text}, 0, WriterCodec::Mp3},
        PanelCase{OutputFormat::OggVorbis, kEight, false, false, false, false, {}, true, true,
                  {"Ogg Vorbis 44.100 kHz, Stereo, 128 kbit/s nominal"}, 0, WriterCodec::Vorbis},
        PanelCase{OutputFormat::WindowsMedia, kEight, false, false, false, false, {}, false, true, wmaTexts(), 27,
                  WriterCodec::Wma},
        PanelCase{OutputFormat::MsAdpcm, kFour, true, true, true, false, {}, false, true,
                  {"Microsoft ADPCM 44.100 kHz, 4 Bit, Stereo"}, 0, WriterCodec::MsAdpcm},
        PanelCase{OutputFormat::Vox, kEight, true, true, false, true, {}, false, true,
                  {"VOX ADPCM 8.000 kHz, 4 Bit, Mono (8 kHz mono only)"}, 0, WriterCodec::Vox},
        PanelCase{OutputFormat::Gsm, kFour, true, true, false, true, {}, false, true,
                  {"GSM 6.10 8.000 kHz, Mono (8 kHz mono only)"}, 0, WriterCodec::Gsm},
        PanelCase{OutputFormat::G723, kEight, true, true, false, true, {"3 Bit", "5 Bit"}, false, true,
                  {"ADPCM 8.000 kHz, 5 Bit, Mono, 40 kbit/s (8 kHz mono only)"}, 0, WriterCodec::G723},
        PanelCase{OutputFormat::G726, kEight, true, true, false, true, {"2 bit", "3 Bit", "4 Bit", "5 Bit"}, false, true,
                  {"ADPCM 8.000 kHz, 5 Bit, Mono, 40 kbit/s (8 kHz mono only)"}, 0, WriterCodec::G726},
        // DSP leaves the rate list enabled as MP3 left it.
        PanelCase{OutputFormat::Dsp, kEight, false, false, false, false, {}, false, true,
                  {"DSP Group TrueSpeech(TM) 8.000 kHz, 1Bit, Mono"}, 0, WriterCodec::TrueSpeech},
        PanelCase{OutputFormat::MuLaw, kEight, true, true, true, false, {}, false, true,
                  {"u-Law 44.100 kHz, 8 Bit, Stereo, raw"}, 0, WriterCodec::MuLaw}),
    [](const auto& info) { return std::to_string(int(info.param.format)); });

// Sets MS ADPCM to 11,025 (index 1 of the four-entry list), then switches to G.723. The four
// entries and 11,025 survive the switch. Index 3 then means 44,100, and the test expects G723Bits
// to read 2.
TEST_F(ConverterWindow, G723KeepsTheFourEntryListOfMsAdpcm) {
    choose(OutputFormat::MsAdpcm);
    window->cbohz->setCurrentIndex(1);
    EXPECT_EQ(window->Frequency, 11025);
    choose(OutputFormat::G723);
    EXPECT_EQ(entries(window->cbohz), kFour);
    EXPECT_EQ(window->cbohz->currentText(), "11,025 kHz");
    window->cbohz->setCurrentIndex(3);
    EXPECT_EQ(window->Frequency, 44100);
    EXPECT_EQ(window->G723Bits, 2);
}

// The reverse of the previous test: leaving GSM for WAVE restores all eight entries and puts
// 44,100 back.
TEST_F(ConverterWindow, WaveAfterGsmRefillsTheEightEntryList) {
    choose(OutputFormat::Gsm);
    choose(OutputFormat::Wave);
    EXPECT_EQ(entries(window->cbohz), kEight);
    EXPECT_EQ(window->cbohz->currentText(), "44,100 kHz");
    EXPECT_EQ(window->Frequency, 44100);
}

// The G.726 list stores a code one below the bit count the writer gets: code 4 gives 5 bits and 40
// kbit/s (5 × 8 kHz), and index 0 ("2 bit") gives code 1, 2 bits and 16 kbit/s (2 × 8 kHz).
TEST_F(ConverterWindow, G726BitsListHandsTheWriterTheCode) {
    choose(OutputFormat::G726);
    EXPECT_EQ(window->G726Bits, 4);
    EXPECT_EQ(window->FileW->Format().adpcmBits, 5);
    window->cmbG723Bits->setCurrentIndex(0);
    EXPECT_EQ(window->G726Bits, 1);
    EXPECT_EQ(window->FileW->Format().adpcmBits, 2);
    EXPECT_EQ(window->cborate->currentText(), "ADPCM 8.000 kHz, 2 Bit, Mono, 16 kbit/s (8 kHz mono only)");
}

// Mono forced by VOX stays checked after returning to MP3, even though MP3 disables the radios.
// The probed MP3 file shows that this state reaches the encoder.
TEST_F(ConverterWindow, VoxThenMp3KeepsMonoAndTheMp3FileIsMono) {
    choose(OutputFormat::Vox);
    choose(OutputFormat::Mp3);
    EXPECT_TRUE(window->opChannels[1]->isChecked());
    EXPECT_FALSE(window->opChannels[1]->isEnabled());
    EXPECT_EQ(window->CHANNELS, 1);
    setOutputFolder(out.path());
    addEntries({copyInto(toneWav(), sources.path(), "song.wav")});
    convert();
    const Probed probed = probe(out.filePath("song.mp3"));
    EXPECT_EQ(probed.codec, "mp3");
    EXPECT_EQ(probed.channels, 1);
}

// Choosing ACM opens a modal dialog at once. Rejecting it leaves the rate list empty with no
// message, while keeping the Set button and the disabled controls.
TEST_F(ConverterWindow, AcmSampleChoice) {
    {
        // ModalAnswer handles the next modal dialog with the given callback. Its scope bounds
        // which dialog it answers.
        ModalAnswer cancel([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        choose(OutputFormat::Acm);
        EXPECT_TRUE(cancel.seen());
    }
    EXPECT_EQ(window->cborate->count(), 0);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(window->cmdMP3->isHidden());
    EXPECT_FALSE(window->cbohz->isEnabled());
    EXPECT_FALSE(window->opChannels[1]->isEnabled());

    const QString sample = adpcmSample();
    {
        // Through the Set button, a sample file is picked in a file dialog. Its format becomes the
        // ACM output rate and is announced in one information box.
        ModalAnswer pick([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            EXPECT_EQ(files->windowTitle(), "*** Please open an audio file to set ACM output rate...***");
            files->selectFile(sample);
            static_cast<QDialog*>(files)->accept();
        });
        window->cmdMP3->click();
        EXPECT_TRUE(pick.seen());
    }
    EXPECT_EQ(window->ACMFileName, sample);
    EXPECT_EQ(entries(window->cborate), QStringList{"ADPCM Microsoft 22.050 kHz, 4 Bit, Mono"});
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], (RecordingMessageBoxes::Message{
                                     Icon::Information, "Output rate",
                                     "Output rate will be ADPCM Microsoft 22.050 kHz, 4 Bit, Mono"}));
}

// With no sample chosen, each file in the list ends in "Error FileWrite 13". The run still reaches
// "Done", and the output folder stays empty.
TEST_F(ConverterWindow, AcmWithoutASampleIsReportedForEachFileAndWritesNothing) {
    {
        ModalAnswer cancel([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        choose(OutputFormat::Acm);
    }
    addEntries({copyInto(toneWav(), sources.path(), "a.wav")});
    setOutputFolder(out.path());
    convert();
    EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{{Icon::Critical, "Sonvale", "Error FileWrite 13"},
                                                                      {Icon::Information, "File Converter", "Done"}}));
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
}

// Replacing the two option hooks avoids the real dialogs. The Ogg hook changes the bitrate and
// calls ShowWriterFormat itself, so the rate list shows 192 kbit/s.
TEST_F(ConverterWindow, SetOpensTheOptionsOfMp3AndOggVorbis) {
    QStringList opened;
    window->showMp3Options = [&](frmconverter&) { opened << "mp3"; };
    window->showOggOptions = [&](frmconverter& converter) {
        opened << "ogg";
        // Sample rate, channel count and nominal kbit/s, as the expected rate text reads back.
        converter.FileW->SetVorbis(44100, 2, 192);
        converter.ShowWriterFormat();
    };
    window->cmdMP3->click();
    choose(OutputFormat::OggVorbis);
    window->cmdMP3->click();
    EXPECT_EQ(opened, (QStringList{"mp3", "ogg"}));
    EXPECT_EQ(entries(window->cborate), QStringList{"Ogg Vorbis 44.100 kHz, Stereo, 192 kbit/s nominal"});
}

// The output folder is read from save2 when the window is built. Editing the text stores it back
// at once, with no button press.
TEST_F(ConverterWindow, OutputFolderComesFromAndGoesToTheSettings) {
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "save2", "/music/out/");
    frmconverter second(messages);
    EXPECT_EQ(second.outputfile->text(), "/music/out/");
    second.outputfile->setText("/elsewhere/");
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "Save2"), "/elsewhere/");
}

// An accepted folder gets a trailing slash and goes to both the field and the settings. With the
// second button and a cancelled dialog, the typed path still gets a slash, is created on disk and
// is stored.
TEST_F(ConverterWindow, SaveToTakesTheChosenFolderAndStoresItEvenOnCancel) {
    const QString chosen = out.path() + "/chosen";
    QDir().mkpath(chosen);
    {
        ModalAnswer answer([&](QWidget* dialog) {
            auto* chooser = qobject_cast<FolderChooser*>(dialog);
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->windowTitle(), "Select a folder to store your songs");
            chooser->findChild<QLineEdit*>()->setText(chosen);
            chooser->accept();
        });
        window->cmdsaveto->click();
        EXPECT_TRUE(answer.seen());
    }
    EXPECT_EQ(window->outputfile->text(), chosen + "/");
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "Save2"), chosen + "/");

    window->outputfile->setText(out.path() + "/not/yet");
    {
        ModalAnswer cancel([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        QTest::mouseClick(window->cmdsaveto2, Qt::LeftButton);
        EXPECT_TRUE(cancel.seen());
    }
    EXPECT_EQ(window->outputfile->text(), out.path() + "/not/yet/");
    EXPECT_TRUE(QDir(out.path() + "/not/yet").exists());
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "Save2"), out.path() + "/not/yet/");
}

// b.wav is already listed. Adding a, b and c skips the duplicate and appends the new ones in
// order, giving b, a, c.
TEST_F(ConverterWindow, AddPicksSeveralFilesAndKeepsEntriesUnique) {
    QStringList paths;
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        paths << copyInto(toneWav(), sources.path(), name);
    window->listbox->addItem(paths[1]);
    {
        ModalAnswer pick([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            EXPECT_EQ(files->windowTitle(), "Select Files... (hold Ctrl and click or drag to select multiple files");
            EXPECT_EQ(files->nameFilters().first(), "Wav files (*.wav)");
            EXPECT_EQ(files->nameFilters().size(), 6);
            files->setDirectory(sources.path());
            // Quoted, space-separated names select several files at once in the dialog.
            files->selectFile("\"a.wav\" \"b.wav\" \"c.wav\"");
            static_cast<QDialog*>(files)->accept();
        });
        window->mnuadd->trigger();
        EXPECT_TRUE(pick.seen());
    }
    EXPECT_EQ(entries(window->listbox), (QStringList{paths[1], paths[0], paths[2]}));
    // Row 1 is a.wav, so Remove deletes that entry, and Clear then empties the list.
    window->listbox->setCurrentRow(1);
    window->mnuremove->trigger();
    EXPECT_EQ(entries(window->listbox), (QStringList{paths[1], paths[2]}));
    window->mnuclear->trigger();
    EXPECT_EQ(window->listbox->count(), 0);
}

// Converting with an empty list only warns; the button caption never switches to Cancel.
TEST_F(ConverterWindow, ConvertWithAnEmptyListAsksForFiles) {
    convert();
    EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{
                                  {Icon::Warning, "File Converter", "Please add audio file(s) to converter..."}}));
    EXPECT_EQ(window->cmdConvert->text(), "Convert");
}

// The output folder is nested and does not exist yet, and Delete Source is switched on from its
// menu. The empty broken.mp3 gives "Error FileRead 3". The two good files become .ogg, leave the
// list and lose their sources, while the broken one stays.
TEST_F(ConverterWindow, RunConvertsEveryEntryReportsBadOnesAndSaysDone) {
    const QString good1 = copyInto(toneWav(), sources.path(), "one.wav");
    const QString bad = sources.filePath("broken.mp3");
    // Opening for writing creates a zero-length file. The temporary QFile closes it at the end of
    // the statement.
    QFile(bad).open(QIODevice::WriteOnly);
    const QString good2 = copyInto(toneMp3(), sources.path(), "two.mp3");
    addEntries({good1, bad, good2});
    window->mnudelete->trigger();
    EXPECT_EQ(window->mnuoption->title(), "&Delete Source (enabled)");
    setOutputFolder(out.path() + "/made/here");
    choose(OutputFormat::OggVorbis);
    QList<int> progress;
    // Records every progress value, to check that the bar reached 100 and was reset to 0 after the
    // run.
    QObject::connect(window->ProgressConvert, &cpvProgressBar::Change,
                     [&] { progress << window->ProgressConvert->Value(); });
    convert();

    EXPECT_EQ(window->listbox->count(), 0);
    EXPECT_EQ(filesIn(out.path() + "/made/here"), (QStringList{"one.ogg", "two.ogg"}));
    EXPECT_EQ(filesIn(sources.path()), QStringList{"broken.mp3"}) << "only converted sources are deleted";
    EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{
                                  {Icon::Critical, "Sonvale", "Error FileRead 3"},
                                  {Icon::Information, "File Converter", "Done"}}));
    EXPECT_TRUE(progress.contains(100));
    EXPECT_EQ(window->ProgressConvert->Value(), 0);
    EXPECT_EQ(window->cmdConvert->text(), "Convert");
}

// The source already sits in the output folder under the target name, so the output is written as
// "song 1.wav" beside it.
TEST_F(ConverterWindow, SourceInTheOutputFolderGetsTheOneName) {
    addEntries({copyInto(toneWav(), out.path(), "song.wav")});
    setOutputFolder(out.path());
    choose(OutputFormat::Wave);
    convert();
    EXPECT_EQ(filesIn(out.path()), (QStringList{"song 1.wav", "song.wav"}));
}

// Cancels at the first progress value strictly between 10 and 90, once the partial output has a
// path. The entries, the sources and the output folder must then all be as they were before the
// run.
TEST_F(ConverterWindow, CancelKeepsTheEntryAndTheSourceAndLeavesNoOutput) {
    const QString source = copyInto(toneWav(), sources.path(), "song.wav");
    const QString next = copyInto(toneWav(), sources.path(), "next.wav");
    addEntries({source, next});
    window->mnudelete->trigger();
    setOutputFolder(out.path());
    choose(OutputFormat::Mp3);
    QString partial;
    QObject::connect(window->ProgressConvert, &cpvProgressBar::Change, [&] {
        const int value = window->ProgressConvert->Value();
        // The isEmpty check keeps the cancel click to a single one even though Change keeps
        // firing.
        if (partial.isEmpty() && value > 10 && value < 90) {
            partial = window->FileW->PartialPath();
            EXPECT_EQ(window->cmdConvert->text(), "Cancel");
            QTest::mouseClick(window->cmdconvert1, Qt::LeftButton);  // the twin cancels as well
        }
    });
    convert();

    EXPECT_FALSE(partial.isEmpty());
    EXPECT_EQ(window->cmdConvert->text(), "Convert");
    EXPECT_EQ(window->cmdconvert1->Caption(), "Convert");
    EXPECT_EQ(entries(window->listbox), (QStringList{source, next}));
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_TRUE(messages.shown.isEmpty()) << "no Done";
    // Waits up to 3 s for Timer1 to stop before checking that the partial file has been removed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Timer1->isActive(); }, 3000));
    EXPECT_FALSE(QFile::exists(partial));
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
}

// For Windows Media, a missing first source stops the whole run. Both entries stay in the list,
// and no "Done" follows the error.
TEST_F(ConverterWindow, WindowsMediaSourceThatCannotBeOpenedEndsTheRun) {
    const QString missing = sources.filePath("missing.wav");
    const QString good = copyInto(toneWav(), sources.path(), "good.wav");
    addEntries({missing, good});
    setOutputFolder(out.path());
    choose(OutputFormat::WindowsMedia);
    convert();
    EXPECT_EQ(entries(window->listbox), (QStringList{missing, good}));
    EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{{Icon::Critical, "Sonvale", "Error FileRead 1"}}));
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
}

// The DSP choice writes TrueSpeech inside .wav files, at 8000 Hz mono, for both WAVE and MP3
// sources.
TEST_F(ConverterWindow, TrueSpeechWritesAWaveFileForEachSource) {
    addEntries({copyInto(toneWav(), sources.path(), "a.wav"), copyInto(toneMp3(), sources.path(), "b.mp3")});
    setOutputFolder(out.path());
    choose(OutputFormat::Dsp);
    convert();
    EXPECT_EQ(window->listbox->count(), 0);
    EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{{Icon::Information, "File Converter", "Done"}}));
    EXPECT_EQ(filesIn(out.path()), (QStringList{"a.wav", "b.wav"}));
    for (const char* name : {"a.wav", "b.wav"}) {
        const Probed probed = probe(out.filePath(name));
        EXPECT_EQ(probed.codec, "truespeech") << name;
        EXPECT_EQ(probed.sampleRate, 8000);
        EXPECT_EQ(probed.channels, 1);
        // A tolerance of 240 frames is 30 ms at 8000 Hz.
        EXPECT_NEAR(double(probed.frames), ToneSeconds * 8000, 240) << name;
    }
}

// Uses its own heap window that deletes itself on close. The QPointer turns null once it is gone.
// Closing is asked at over 10% progress, and the wait expects the window to go only after the run
// ends.
TEST_F(ConverterWindow, ClosingDuringARunStopsItAndLeavesNoPartialFile) {
    auto* converter = new frmconverter(messages);
    converter->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<frmconverter> alive(converter);
    const QString source = copyInto(toneWav(), sources.path(), "song.wav");
    converter->listbox->addItem(source);
    converter->outputfile->setText(out.path() + "/");
    // The window is the connection's context, so the lambda is dropped together with the window.
    QObject::connect(converter->ProgressConvert, &cpvProgressBar::Change, converter, [converter] {
        if (converter->ProgressConvert->Value() > 10)
            converter->close();
    });
    converter->cmdConvert->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 3000)) << "the window goes once the run has ended";
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The own-drawn set shows cmdconvert1 and cmdsaveto2 in place of cmdConvert. The skinnable set
// brings cmdConvert back and hides cmdsaveto2.
TEST_F(ConverterWindow, ButtonSetsFollowTheSkinSetting) {
    window->UseOwnDrawnControls();
    EXPECT_TRUE(window->cmdConvert->isHidden());
    EXPECT_FALSE(window->cmdconvert1->isHidden());
    EXPECT_FALSE(window->cmdsaveto2->isHidden());
    window->UseSkinnableControls();
    EXPECT_FALSE(window->cmdConvert->isHidden());
    EXPECT_FALSE(window->cmdopen->isHidden());
    EXPECT_TRUE(window->cmdsaveto2->isHidden());
}

}  // namespace
