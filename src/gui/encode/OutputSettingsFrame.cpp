/*
 * Shows the output format list and only the controls that belong to the chosen format, and turns
 * the choices into an OutputSettings value. Choosing a format attaches that format's encoder to
 * the engine, or turns encoding off for WAVE, and refills the rate list. For WMA the chosen rate
 * then decides which channel options are enabled and which sample rates are listed. Some controls
 * of different formats share one grid cell and are kept apart by visibility, and all four radio
 * options form one exclusive group.
 */
#include "gui/encode/OutputSettingsFrame.h"

#include "core/disc/ZARivizoX.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <optional>

namespace {

// Each entry keeps its number as item data, and selectedItemData reads it back. The list's
// defaultIndex becomes the selection.
void fillList(QComboBox* list, const ChoiceList& choices) {
    list->clear();
    for (const ListEntry& entry : choices.entries)
        list->addItem(entry.text, entry.itemData);
    list->setCurrentIndex(choices.defaultIndex);
}

// The ItemData of the selected entry, or nothing when none is selected.
std::optional<int> selectedItemData(const QComboBox* list) {
    // An empty list, or one with no selection, has index -1.
    if (list->currentIndex() < 0)
        return std::nullopt;
    // Item data that is not a number reads as 0.
    return list->currentData().toInt();
}

}  // namespace

OutputSettingsFrame::OutputSettingsFrame(EncoderSet& encoders, ZARivizoX* engine, QWidget* parent)
    : QGroupBox("Output Settings", parent), encoders_(encoders), engine_(engine) {
    cboEncoders = new QComboBox(this);
    cboCBRRate = new QComboBox(this);
    label5 = new QLabel("Channel mode", this);
    cboChannelMode = new QComboBox(this);
    cboSampleRates = new QComboBox(this);
    optStudio = new QRadioButton("Studio", this);
    optNormal = new QRadioButton("Normal", this);
    optStereo = new QRadioButton("Stereo", this);
    optMono = new QRadioButton("Mono", this);
    // One exclusive group covers the MP3 quality options and the WMA channel options, so checking
    // Stereo unchecks Normal or Studio.
    qualityAndChannelOptions = new QButtonGroup(this);
    qualityAndChannelOptions->setExclusive(true);
    for (QRadioButton* option : {optStudio, optNormal, optStereo, optMono})
        qualityAndChannelOptions->addButton(option);

    // The format list's item data is the EncoderKind that on_cboEncoders_activated switches on.
    fillList(cboEncoders, EncoderKinds());
    optNormal->setChecked(true);
    // At the start the frame shows the MP3 controls; the WMA controls are hidden.
    cboSampleRates->hide();
    optStereo->hide();
    optMono->hide();
    buildLayout();
    connectHandlers();
}

void OutputSettingsFrame::buildLayout() {
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Output format", this), 0, 0);
    grid->addWidget(cboEncoders, 0, 1);
    rateLabel_ = new QLabel("Output rate", this);
    grid->addWidget(rateLabel_, 1, 0);
    grid->addWidget(cboCBRRate, 1, 1);
    grid->addWidget(label5, 2, 0);
    // Controls of different formats share a place.
    grid->addWidget(cboChannelMode, 2, 1);
    grid->addWidget(cboSampleRates, 2, 1);
    // Studio and Stereo share one cell, and Normal and Mono share another.
    grid->addWidget(optStudio, 0, 2);
    grid->addWidget(optStereo, 0, 2);
    grid->addWidget(optNormal, 1, 2);
    grid->addWidget(optMono, 1, 2);
}

void OutputSettingsFrame::connectHandlers() {
    // activated fires only for the user's choices. Code that sets an index calls the handler
    // itself, as SelectEncoderKind and fillRates do.
    connect(cboEncoders, &QComboBox::activated, this, &OutputSettingsFrame::on_cboEncoders_activated);
    connect(cboCBRRate, &QComboBox::activated, this, &OutputSettingsFrame::on_cboCBRRate_activated);
    // Selecting an option from code counts as a click, as does the user's.
    connect(optStereo, &QRadioButton::toggled, this, &OutputSettingsFrame::on_optStereo_toggled);
    connect(optMono, &QRadioButton::toggled, this, &OutputSettingsFrame::on_optMono_toggled);
}

void OutputSettingsFrame::LoadInitialChoices() {
    SelectEncoderKind(Mp3Kind);
    FillQualityLists();
}

void OutputSettingsFrame::FillQualityLists() {
    // The MP3 rates are filled and objmp3 is set whatever format is chosen.
    ShowForm1(&encoders_.MP3EncoderX1);
    FillChannelModes();
}

void OutputSettingsFrame::SelectEncoderKind(EncoderKind kind) {
    // A kind missing from the list gives index -1, and SelectedEncoderKind then falls back to MP3.
    cboEncoders->setCurrentIndex(cboEncoders->findData(kind));
    on_cboEncoders_activated();
}

EncoderKind OutputSettingsFrame::SelectedEncoderKind() const {
    return static_cast<EncoderKind>(selectedItemData(cboEncoders).value_or(Mp3Kind));
}

void OutputSettingsFrame::on_cboEncoders_activated() {
    // The switch has no default, so a kind outside the four does nothing.
    switch (SelectedEncoderKind()) {
    case Mp3Kind: chooseMp3(); break;
    case WaveKind: chooseWave(); break;
    case OggVorbisKind: chooseOggVorbis(); break;
    case WmaKind: chooseWma(); break;
    }
}

// For a null encoder the engine keeps whatever encoder it had; only encoding is turned off.
void OutputSettingsFrame::attachEncoder(EncoderObject* encoder) {
    AttachedEncoder = encoder;
    if (!engine_)
        return;
    if (encoder)
        engine_->AttachEncoder(encoder);
    engine_->setEncodeEnabled(encoder != nullptr);
}

// Each format shows the controls that hold for it and hides the others, so
// no control, greyed or not, says something untrue about the chosen format.
void OutputSettingsFrame::showControlsOf(EncoderKind kind) {
    const bool mp3 = kind == Mp3Kind;
    const bool wma = kind == WmaKind;
    // For WMA, for example, the rate list, the "Sample rate" label, the sample rate list and
    // Stereo/Mono are shown, and the channel mode list and Studio/Normal are hidden.
    rateLabel_->setVisible(kind != WaveKind);
    cboCBRRate->setVisible(kind != WaveKind);
    label5->setVisible(mp3 || wma);
    label5->setText(wma ? "Sample rate" : "Channel mode");
    cboChannelMode->setVisible(mp3);
    optStudio->setVisible(mp3);
    optNormal->setVisible(mp3);
    cboSampleRates->setVisible(wma);
    optStereo->setVisible(wma);
    optMono->setVisible(wma);
}

void OutputSettingsFrame::chooseMp3() {
    attachEncoder(encoders_.MP3EncoderX1.EncoderObject());
    ShowForm1(&encoders_.MP3EncoderX1);
    cboCBRRate->setEnabled(true);
    showControlsOf(Mp3Kind);
    // Normal is checked again because a WMA channel option may have taken the check in the shared
    // group.
    optNormal->setChecked(true);
}

// WAVE needs no encoder and has no rate, channel or quality to choose: the
// file is the disc's own 44100 Hz stereo.
void OutputSettingsFrame::chooseWave() {
    attachEncoder(nullptr);
    showControlsOf(WaveKind);
}

// Ogg Vorbis is always written in stereo at the list's default rate: the
// rate is shown but cannot be changed.
void OutputSettingsFrame::chooseOggVorbis() {
    attachEncoder(encoders_.VorbisEncoderX1.EncoderObject());
    ShowForm2(&encoders_.VorbisEncoderX1);
    cboCBRRate->setEnabled(false);
    showControlsOf(OggVorbisKind);
}

void OutputSettingsFrame::chooseWma() {
    attachEncoder(encoders_.WMAEncoderX1.EncoderObject());
    ShowForm3(&encoders_.WMAEncoderX1);
    cboCBRRate->setEnabled(true);
    showControlsOf(WmaKind);
    // The sample rate list is enabled whenever WMA is chosen.
    cboSampleRates->setEnabled(true);
}

void OutputSettingsFrame::fillRates(const ChoiceList& rates) {
    fillList(cboCBRRate, rates);
    // The WMA dependants are refreshed from the new default rate; for other formats the handler
    // returns at once.
    on_cboCBRRate_activated();
}

void OutputSettingsFrame::ShowForm1(MP3EncoderX* mp3) {
    objmp3 = mp3;
    fillRates(Mp3Bitrates());
}

void OutputSettingsFrame::ShowForm2(VorbisEncoderX* vorbis) {
    objvorbis = vorbis;
    fillRates(VorbisBitrates());
}

void OutputSettingsFrame::ShowForm3(WMAEncoderX* wma) {
    objWMA = wma;
    fillRates(WmaBitrates());
}

void OutputSettingsFrame::FillChannelModes() {
    fillList(cboChannelMode, ChannelModes());
}

int OutputSettingsFrame::SelectedBitrate() const {
    return selectedItemData(cboCBRRate).value_or(0);
}

void OutputSettingsFrame::on_cboCBRRate_activated() {
    // Only WMA has options that depend on the rate.
    if (SelectedEncoderKind() != WmaKind)
        return;
    const int bitrate = SelectedBitrate();
    UpdateWmaChannelOptions(bitrate);
    FillWmaSampleRates(bitrate);
}

void OutputSettingsFrame::UpdateWmaChannelOptions(int bitrate) {
    // objWMA stays null until WMA has been chosen once.
    if (!objWMA)
        return;
    const WmaChannelOptions options =
        DecideWmaChannelOptions(objWMA->SupportsStereo(bitrate), objWMA->SupportsMono(bitrate));
    // When DecideWmaChannelOptions reports no change, the options keep their state and their
    // check.
    if (!options.changed)
        return;
    optStereo->setEnabled(options.stereoEnabled);
    optMono->setEnabled(options.monoEnabled);
    if (options.select == WmaChannelOptions::SelectStereo)
        optStereo->setChecked(true);
    else if (options.select == WmaChannelOptions::SelectMono)
        optMono->setChecked(true);
}

void OutputSettingsFrame::FillWmaSampleRates(int bitrate) {
    // A check set by UpdateWmaChannelOptions has already refilled this list through the toggled
    // handlers, so the call from on_cboCBRRate_activated fills it again from the same state.
    const bool stereo = optStereo->isChecked();
    cboSampleRates->clear();
    if (!objWMA)
        return;
    for (int code : objWMA->SupportedSampleRateCodes(bitrate, stereo))
        cboSampleRates->addItem(SampleRateText(code), code);
    // The first supported rate is selected. With no supported rate the list stays empty and the
    // settings carry sample rate code 0.
    if (cboSampleRates->count() > 0)
        cboSampleRates->setCurrentIndex(0);
}

void OutputSettingsFrame::on_optStereo_toggled(bool checked) {
    // Only the newly checked option refills the list, so a switch between Stereo and Mono fills it
    // once, not twice.
    if (checked)
        FillWmaSampleRates(SelectedBitrate());
}

void OutputSettingsFrame::on_optMono_toggled(bool checked) {
    if (checked)
        FillWmaSampleRates(SelectedBitrate());
}

// Every field is filled whatever the format, each from its own control even when that control is
// hidden. Quality is Normal whenever Studio is unchecked, including when a WMA option holds the
// check.
OutputSettings OutputSettingsFrame::SelectedOutputSettings() const {
    OutputSettings settings;
    settings.format = SelectedEncoderKind();
    settings.bitrate = SelectedBitrate();
    settings.qualityLevel = optStudio->isChecked() ? MP3EncoderX::StudioQuality : MP3EncoderX::NormalQuality;
    settings.channelMode = selectedItemData(cboChannelMode).value_or(0);
    settings.sampleRateCode = selectedItemData(cboSampleRates).value_or(0);
    settings.stereo = optStereo->isChecked();
    return settings;
}
