#include "gui/encode/OutputSettingsFrame.h"

#include "core/disc/ZARivizoX.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <optional>

namespace {

void fillList(QComboBox* list, const ChoiceList& choices) {
    list->clear();
    for (const ListEntry& entry : choices.entries)
        list->addItem(entry.text, entry.itemData);
    list->setCurrentIndex(choices.defaultIndex);
}

// The ItemData of the selected entry, or nothing when none is selected.
std::optional<int> selectedItemData(const QComboBox* list) {
    if (list->currentIndex() < 0)
        return std::nullopt;
    return list->currentData().toInt();
}

void setControlsEnabled(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls)
        control->setEnabled(enabled);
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
    qualityAndChannelOptions = new QButtonGroup(this);
    qualityAndChannelOptions->setExclusive(true);
    for (QRadioButton* option : {optStudio, optNormal, optStereo, optMono})
        qualityAndChannelOptions->addButton(option);

    fillList(cboEncoders, EncoderKinds());
    optNormal->setChecked(true);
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
    grid->addWidget(new QLabel("Output rate", this), 1, 0);
    grid->addWidget(cboCBRRate, 1, 1);
    grid->addWidget(label5, 2, 0);
    // Controls of different formats share a place.
    grid->addWidget(cboChannelMode, 2, 1);
    grid->addWidget(cboSampleRates, 2, 1);
    grid->addWidget(optStudio, 0, 2);
    grid->addWidget(optStereo, 0, 2);
    grid->addWidget(optNormal, 1, 2);
    grid->addWidget(optMono, 1, 2);
}

void OutputSettingsFrame::connectHandlers() {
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
    ShowForm1(&encoders_.MP3EncoderX1);
    FillChannelModes();
}

void OutputSettingsFrame::SelectEncoderKind(EncoderKind kind) {
    cboEncoders->setCurrentIndex(cboEncoders->findData(kind));
    on_cboEncoders_activated();
}

EncoderKind OutputSettingsFrame::SelectedEncoderKind() const {
    return static_cast<EncoderKind>(selectedItemData(cboEncoders).value_or(Mp3Kind));
}

void OutputSettingsFrame::on_cboEncoders_activated() {
    switch (SelectedEncoderKind()) {
    case Mp3Kind: chooseMp3(); break;
    case WaveKind: chooseWave(); break;
    case OggVorbisKind: chooseOggVorbis(); break;
    case WmaKind: chooseWma(); break;
    }
}

void OutputSettingsFrame::attachEncoder(EncoderObject* encoder) {
    AttachedEncoder = encoder;
    if (!engine_)
        return;
    if (encoder)
        engine_->AttachEncoder(encoder);
    engine_->setEncodeEnabled(encoder != nullptr);
}

void OutputSettingsFrame::setMp3ControlsShown(bool shown) {
    cboChannelMode->setVisible(shown);
    optStudio->setVisible(shown);
    optNormal->setVisible(shown);
    cboSampleRates->setVisible(!shown);
    optStereo->setVisible(!shown);
    optMono->setVisible(!shown);
}

void OutputSettingsFrame::chooseMp3() {
    attachEncoder(encoders_.MP3EncoderX1.EncoderObject());
    ShowForm1(&encoders_.MP3EncoderX1);
    cboCBRRate->setEnabled(true);
    label5->setText("Channel mode");
    setMp3ControlsShown(true);
    setControlsEnabled({cboChannelMode, optStudio, optNormal}, true);
    optNormal->setChecked(true);
}

// WAVE needs no encoder; the rate list keeps the previous format's entries.
void OutputSettingsFrame::chooseWave() {
    attachEncoder(nullptr);
    setControlsEnabled({cboCBRRate, cboChannelMode, optStudio, optNormal}, false);
    setMp3ControlsShown(true);
}

// Ogg Vorbis is always written at the list's default rate: the list is shown
// but cannot be changed. The sample-rate list only loses its enabled state,
// so after WMA it stays visible.
void OutputSettingsFrame::chooseOggVorbis() {
    attachEncoder(encoders_.VorbisEncoderX1.EncoderObject());
    ShowForm2(&encoders_.VorbisEncoderX1);
    setControlsEnabled({cboCBRRate, cboChannelMode, optStudio, optNormal, cboSampleRates}, false);
    optStudio->show();
    optNormal->show();
    optStereo->hide();
    optMono->hide();
    cboChannelMode->show();
}

void OutputSettingsFrame::chooseWma() {
    attachEncoder(encoders_.WMAEncoderX1.EncoderObject());
    ShowForm3(&encoders_.WMAEncoderX1);
    cboCBRRate->setEnabled(true);
    setMp3ControlsShown(false);
    label5->setText("Sample rate");
    cboSampleRates->setEnabled(true);
}

void OutputSettingsFrame::fillRates(const ChoiceList& rates) {
    fillList(cboCBRRate, rates);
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
    if (SelectedEncoderKind() != WmaKind)
        return;
    const int bitrate = SelectedBitrate();
    UpdateWmaChannelOptions(bitrate);
    FillWmaSampleRates(bitrate);
}

void OutputSettingsFrame::UpdateWmaChannelOptions(int bitrate) {
    if (!objWMA)
        return;
    const WmaChannelOptions options =
        DecideWmaChannelOptions(objWMA->SupportsStereo(bitrate), objWMA->SupportsMono(bitrate));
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
    const bool stereo = optStereo->isChecked();
    cboSampleRates->clear();
    if (!objWMA)
        return;
    for (int code : objWMA->SupportedSampleRateCodes(bitrate, stereo))
        cboSampleRates->addItem(SampleRateText(code), code);
    if (cboSampleRates->count() > 0)
        cboSampleRates->setCurrentIndex(0);
}

void OutputSettingsFrame::on_optStereo_toggled(bool checked) {
    if (checked)
        FillWmaSampleRates(SelectedBitrate());
}

void OutputSettingsFrame::on_optMono_toggled(bool checked) {
    if (checked)
        FillWmaSampleRates(SelectedBitrate());
}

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
