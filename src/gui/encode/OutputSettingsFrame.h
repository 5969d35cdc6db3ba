#pragma once
#include "core/encode/MP3EncoderX.h"
#include "core/encode/OutputFormats.h"
#include "core/encode/VorbisEncoderX.h"
#include "core/encode/WMAEncoderX.h"

#include <QGroupBox>

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;
class ZARivizoX;

// The "Output Settings" frame of the main window: the output format, its
// rate, and the MP3 channel mode and quality or the WMA sample rate and
// channels. Choosing a format attaches that format's encoder to the CD engine.
// The frame hosts the three encoders; the main window hands their settings
// over before each job with TransferEncoderSettings().
class OutputSettingsFrame : public QGroupBox {
    Q_OBJECT
public:
    // engine may be null (no CD engine): choices then attach nothing.
    explicit OutputSettingsFrame(ZARivizoX* engine, QWidget* parent = nullptr);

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

    // Writes the chosen settings into the selected format's encoder.
    void TransferEncoderSettings();

    // Handlers of the user's choices.
    void on_cboEncoders_click();
    void on_cboCBRRate_click();
    void on_optStereo_click();
    void on_optMono_click();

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

    MP3EncoderX MP3EncoderX1;
    VorbisEncoderX VorbisEncoderX1;
    WMAEncoderX WMAEncoderX1;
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
    void setMp3ControlsShown(bool shown);

    ZARivizoX* engine_;
};
