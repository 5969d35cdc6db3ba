#pragma once
// "Ogg Vorbis Option": the converter's Ogg Vorbis output as a nominal bit
// rate, optionally with a minimum and maximum (VBR), or as a quality. Every
// opening starts from the same values; Apply and Ok send the choice to the
// writer and show its new description in the converter's rate list.
#include "core/convert/OggOptions.h"
#include "gui/convert/ConverterOptionsDialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QSlider;

class frmOgg : public ConverterOptionsDialog {
    Q_OBJECT
public:
    explicit frmOgg(frmconverter& converter);

    // ---- Controls ----
    QGroupBox* frmOption;
    QLabel* lblBitrate;
    QSlider* sldrBitrate;
    QCheckBox* chVbr;
    QCheckBox* chQuality;
    QGroupBox* frmVbr;
    QLabel* lblMinBitrate;
    QSlider* sldrMinBitrate;
    QLabel* lblMaxBitrate;
    QSlider* sldrMaxBitrate;
    QGroupBox* frmQuality;
    QSlider* sldrQuality;

    // ---- State: Bitrate, MinBitrate, MaxBitrate, VbrEnabled, Quality,
    // QualityEnabled ----
    OggOptions options;

    // ---- Handlers ----
    void on_chVbr_click();
    void on_chQuality_click();
    void on_sldrBitrate_change();
    void on_sldrMinBitrate_change();
    void on_sldrMaxBitrate_change();
    void on_sldrQuality_change();

    void ApplyOggSettings();

protected:
    void apply() override { ApplyOggSettings(); }

private:
    QGroupBox* buildOption();
    QGroupBox* buildVbr();
    QGroupBox* buildQuality();
    void connectHandlers();
    void loadDialog();
};
