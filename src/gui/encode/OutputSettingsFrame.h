#pragma once
#include "core/encode/EncoderSet.h"
#include "core/encode/OutputFormats.h"
#include "core/encode/OutputSettings.h"

#include <QGroupBox>

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;
class ZARivizoX;

// The "Output Settings" frame of the main window: the output format, its
// rate, and the MP3 channel mode and quality or the WMA sample rate and
// channels. Choosing a format attaches that format's encoder (of the
// window's EncoderSet) to the CD engine; SelectedOutputSettings() is what an
// extraction plan hands to the encoder before each job.
class OutputSettingsFrame : public QGroupBox {
    Q_OBJECT
public:
    // The encoders must outlive the frame. engine may be null (no CD engine):
    // choices then attach nothing.
    OutputSettingsFrame(EncoderSet& encoders, ZARivizoX* engine, QWidget* parent = nullptr);

    // What the main window's load does here: choose MP3, fill its rates once
    // more and fill the channel modes.
    void LoadInitialChoices();
    // The MP3 rates and the channel modes, as the main window's load fills them.
    void FillQualityLists();

    // Selects a format from code; runs the same handler as the user's choice.
    void SelectEncoderKind(EncoderKind kind);
    EncoderKind SelectedEncoderKind() const;

    void ShowForm1(MP3EncoderX* mp3);
    void ShowForm2(VorbisEncoderX* vorbis);
    void ShowForm3(WMAEncoderX* wma);
    void FillChannelModes();
    int SelectedBitrate() const;  // 0 when no rate is selected
    void UpdateWmaChannelOptions(int bitrate);
    void FillWmaSampleRates(int bitrate);

    // What the frame shows chosen: the format, its rate, and the MP3 quality
    // and channel mode or the WMA sample rate and channels. A list with no
    // entry selected gives 0; WMA is stereo only when Stereo is selected.
    OutputSettings SelectedOutputSettings() const;

    // Handlers of the user's choices.
    void on_cboEncoders_activated();
    void on_cboCBRRate_activated();
    void on_optStereo_toggled(bool checked);
    void on_optMono_toggled(bool checked);

    QComboBox* cboEncoders;
    QComboBox* cboCBRRate;
    QLabel* label5;
    QComboBox* cboChannelMode;
    QComboBox* cboSampleRates;
    QRadioButton* optStudio;
    QRadioButton* optNormal;
    QRadioButton* optStereo;
    QRadioButton* optMono;
    QButtonGroup* qualityAndChannelOptions;  // the four options, one exclusive group

    MP3EncoderX* objmp3 = nullptr;
    VorbisEncoderX* objvorbis = nullptr;
    WMAEncoderX* objWMA = nullptr;
    EncoderObject* AttachedEncoder = nullptr;

private:
    void buildLayout();
    void connectHandlers();
    void attachEncoder(EncoderObject* encoder);
    void fillRates(const ChoiceList& rates);
    void chooseMp3();
    void chooseWave();
    void chooseOggVorbis();
    void chooseWma();
    void showControlsOf(EncoderKind kind);

    EncoderSet& encoders_;
    ZARivizoX* engine_;
    QLabel* rateLabel_ = nullptr;
};
