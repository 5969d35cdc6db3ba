#pragma once
// "Mp3 Option": the converter's MP3 writer settings on six tabs. It shows
// the writer's Mp3Settings when it opens and writes them back on Apply and
// Ok, then shows the writer's new description in the converter's rate list.
#include "core/convert/Mp3Options.h"
#include "gui/convert/ConverterOptionsDialog.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;
class QTabWidget;

class frmMP3 : public ConverterOptionsDialog {
    Q_OBJECT
public:
    explicit frmMP3(frmconverter& converter);

    // ---- Controls ----
    QTabWidget* tabMP3;
    // "General"
    QGroupBox* frmBitrate;
    QSlider* sldrBitrate;
    QGroupBox* frmChMode;
    QComboBox* cmbChMode;
    QGroupBox* frmQuality;
    QSlider* sldrQuality;
    // "Filtering"
    QGroupBox* frmHighpass;
    QCheckBox* chHFilt;
    QSlider* Slider1;
    QSlider* udHFiltW;
    QGroupBox* frmLowpass;
    QCheckBox* chLFilt;
    QSlider* udLFiltF;
    QSlider* udLFiltW;
    // "VBR"
    QComboBox* cmbVBRCodingMethod;
    QGroupBox* frmVbrBitrate;
    QLabel* lblVbrBitrate;
    QSlider* sldrVbrBitrate;
    QGroupBox* frmAdvanced;
    QCheckBox* chWriteVBRHeader;
    QCheckBox* chStrictlyEnforceMinBitrate;
    QSlider* udVbrQuality;
    QSlider* udAbrBitrate;
    // "Expert"
    QCheckBox* chErrorProtection;
    QCheckBox* chStrictlyISOCompliance;
    QCheckBox* chBlockType;
    QCheckBox* chShortBlocks;
    QCheckBox* chBitReservoir;
    QComboBox* cmbATHControl;
    QComboBox* cmbEmphasis;
    // "Preset" (2 to 11) and "Alt-Preset" (1 to 5)
    QRadioButton* opPreset[12] = {};
    QRadioButton* opAltPreset[6] = {};

    // The tabs, in order.
    enum Tab { GeneralTab, FilteringTab, VbrTab, ExpertTab, PresetTab, AltPresetTab };

    // ---- State ----
    int16_t Preset = 1;     // the chosen "Preset" option; 1 when none is
    int16_t AltPreset = 1;  // the chosen "Alt-Preset" option

    // ---- Handlers ----
    void on_sldrQuality_change();
    void on_sldrBitrate_change();
    void on_sldrVbrBitrate_change();
    void on_cmbVBRCodingMethod_click();
    void on_chHFilt_click();
    void on_chLFilt_click();
    void on_opPreset_click(int index);
    void on_opAltPreset_click(int index);

    // The writer's settings to the controls, and back.
    void LoadMp3Settings();
    void ApplyMp3Settings();

protected:
    void apply() override { ApplyMp3Settings(); }

private:
    QWidget* buildGeneral();
    QWidget* buildFiltering();
    QWidget* buildVbr();
    QWidget* buildExpert();
    QWidget* buildPresets();
    QWidget* buildAltPresets();
    void connectHandlers();
    Mp3Options::Controls readControls() const;
    void showControls(const Mp3Options::Controls& controls);
    Mp3Settings& settings();

    Mp3Settings* settings_ = nullptr;  // the writer's, fetched on first use
};
