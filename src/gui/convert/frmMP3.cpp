/*
 * Builds a six-tab MP3 options dialog over the converter writer's Mp3Settings, wires each
 * control's signal to a handler, and loads the settings into the controls. The settings object is
 * fetched from converter.FileW on first use and cached. Loading reads the controls into an
 * Mp3Options::Controls record, lets Mp3Options::load fill it from the settings, and puts it back
 * on screen with showControls. Applying either selects a preset on the settings and reloads the
 * controls, or writes the whole record back with Mp3Options::write. Either way, the converter's
 * rate list is then refreshed from the writer.
 */
#include "gui/convert/frmMP3.h"

#include "core/convert/AudioFile.h"
#include "gui/convert/frmconverter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

constexpr int kFilterHighest = 48000;  // Hz, the filter sliders' end
// The single step of the filter sliders; filterSlider also uses it for a page step of 10 * 100 =
// 1000 Hz, so 48 pages cover the whole range.
constexpr int kFilterStep = 10;

// Every slider in the dialog starts here: horizontal, with ticks below, owned by the given parent
// through Qt's parent chain.
QSlider* slider(int minimum, int maximum, int pageStep, QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(minimum, maximum);
    s->setPageStep(pageStep);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

// A slider in Hz: 0 to 48000 in steps of 10, without ticks.
QSlider* filterSlider(QWidget* parent) {
    QSlider* s = slider(0, kFilterHighest, kFilterStep * 100, parent);
    s->setSingleStep(kFilterStep);
    s->setTickPosition(QSlider::NoTicks);
    return s;
}

// The slider with its value beside it; `text` words the value.
QHBoxLayout* withValue(QSlider* s, const std::function<QString(int)>& text = [](int v) { return QString::number(v); }) {
    // The label starts with the slider's value at creation; from then on it follows through the
    // connection below.
    auto* value = new QLabel(text(s->value()));
    // The width is reserved for the longest text the label is expected to show, so the label keeps
    // its size as the text changes and the slider beside it does not jump.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("48000 (automatic)")));
    // The label is the connection's context, so the connection ends when the label is destroyed.
    // The wording function is captured by value, so it outlives the caller's argument.
    QObject::connect(s, &QSlider::valueChanged, value, [value, text](int v) { value->setText(text(v)); });
    auto* row = new QHBoxLayout;
    // Stretch factor 1 gives the slider all the spare width in the row.
    row->addWidget(s, 1);
    row->addWidget(value);
    return row;
}

// A filter frequency of 0 lets the encoder choose.
QString frequencyText(int hz) { return hz == 0 ? QStringLiteral("0 (automatic)") : QString::number(hz); }

// The slider between two words.
QHBoxLayout* between(const QString& left, QSlider* s, const QString& right) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(left));
    row->addWidget(s, 1);
    row->addWidget(new QLabel(right));
    return row;
}

}  // namespace

// Order matters here. The tabs create every control pointer, connectHandlers needs those pointers,
// and LoadMp3Settings comes last so the setValue calls in showControls already reach the handlers.
frmMP3::frmMP3(frmconverter& converter) : ConverterOptionsDialog(converter) {
    setWindowTitle(QStringLiteral("Mp3 Option"));
    tabMP3 = new QTabWidget(this);
    tabMP3->addTab(buildGeneral(), QStringLiteral("General"));
    tabMP3->addTab(buildFiltering(), QStringLiteral("Filtering"));
    tabMP3->addTab(buildVbr(), QStringLiteral("VBR"));
    tabMP3->addTab(buildExpert(), QStringLiteral("Expert"));
    tabMP3->addTab(buildPresets(), QStringLiteral("Preset"));
    tabMP3->addTab(buildAltPresets(), QStringLiteral("Alt-Preset"));
    tabMP3->setCurrentIndex(GeneralTab);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabMP3);
    layout->addLayout(buttonRow());
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connectHandlers();

    // Both values are reset before loading. The Preset buttons are numbered 2 to 11, so Apply on
    // the Preset tab without a click passes 1 to SelectPreset.
    Preset = 1;
    AltPreset = 1;
    LoadMp3Settings();
}

// ---- Building the tabs ----

QWidget* frmMP3::buildGeneral() {
    auto* page = new QWidget;
    frmBitrate = new QGroupBox(QStringLiteral("Bitrate"), page);
    // Slider positions are indexes into Mp3Options::SliderBitrates, running from 0 to its size
    // minus one; on_sldrBitrate_change turns a position into kbps through bitrateAt.
    sldrBitrate = slider(0, int(Mp3Options::SliderBitrates.size()) - 1, 2, frmBitrate);
    (new QVBoxLayout(frmBitrate))
        ->addLayout(between(QStringLiteral("poor quality "), sldrBitrate, QStringLiteral("good quality ")));

    frmChMode = new QGroupBox(QStringLiteral("Channels Mode"), page);
    cmbChMode = new QComboBox(frmChMode);
    // The entry order is the index that readControls stores as channelModePosition and
    // showControls selects, so reordering entries changes the stored meaning.
    cmbChMode->addItems({QStringLiteral("Mono"), QStringLiteral("Stereo"), QStringLiteral("Joint Stereo"),
                         QStringLiteral("Forced Joint Stereo"), QStringLiteral("Dual Channels")});
    (new QVBoxLayout(frmChMode))->addWidget(cmbChMode);

    frmQuality = new QGroupBox(QStringLiteral("Encoder Quality"), page);
    // Low values sit on the "better" side and 9 on the "faster" side; the value goes straight into
    // EncodeQuality.
    sldrQuality = slider(0, 9, 2, frmQuality);
    (new QVBoxLayout(frmQuality))->addLayout(between(QStringLiteral("better"), sldrQuality, QStringLiteral("faster")));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frmBitrate);
    layout->addWidget(frmChMode);
    layout->addWidget(frmQuality);
    layout->addStretch(1);
    return page;
}

QWidget* frmMP3::buildFiltering() {
    auto* page = new QWidget;
    frmHighpass = new QGroupBox(QStringLiteral("HighPass Filter"), page);
    chHFilt = new QCheckBox(QStringLiteral("Highpass filtering frequency (in Hz):"), frmHighpass);
    // Slider1 holds the highpass frequency and udHFiltW its width. Only the frequency slider is
    // labelled with frequencyText, so only it shows 0 as automatic.
    Slider1 = filterSlider(frmHighpass);
    udHFiltW = filterSlider(frmHighpass);
    auto* high = new QVBoxLayout(frmHighpass);
    high->addWidget(chHFilt);
    high->addLayout(withValue(Slider1, frequencyText));
    high->addWidget(new QLabel(QStringLiteral("Width of Highpass filter (in Hz):"), frmHighpass));
    high->addLayout(withValue(udHFiltW));

    frmLowpass = new QGroupBox(QStringLiteral("LowPass Filter"), page);
    chLFilt = new QCheckBox(QStringLiteral("Lowpass filtering frequency (in Hz):"), frmLowpass);
    udLFiltF = filterSlider(frmLowpass);
    udLFiltW = filterSlider(frmLowpass);
    auto* low = new QVBoxLayout(frmLowpass);
    low->addWidget(chLFilt);
    low->addLayout(withValue(udLFiltF, frequencyText));
    low->addWidget(new QLabel(QStringLiteral("Width of Lowpass filter (in Hz):"), frmLowpass));
    low->addLayout(withValue(udLFiltW));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frmHighpass);
    layout->addWidget(frmLowpass);
    layout->addStretch(1);
    return page;
}

QWidget* frmMP3::buildVbr() {
    auto* page = new QWidget;
    cmbVBRCodingMethod = new QComboBox(page);
    // on_cmbVBRCodingMethod_click treats index 0 as None and index 5 as ABR, so these entries must
    // keep their positions.
    cmbVBRCodingMethod->addItems({QStringLiteral("None"), QStringLiteral("Default"), QStringLiteral("Old"),
                                  QStringLiteral("New"), QStringLiteral("MTRH"), QStringLiteral("ABR")});

    frmVbrBitrate = new QGroupBox(QStringLiteral("Maximum VBR Bitrate"), page);
    lblVbrBitrate = new QLabel(frmVbrBitrate);
    // The slider uses the same bitrate table as the General tab. Its label is not built with
    // withValue; it is written by on_sldrVbrBitrate_change and by showControls.
    sldrVbrBitrate = slider(0, int(Mp3Options::SliderBitrates.size()) - 1, 2, frmVbrBitrate);
    auto* highest = new QVBoxLayout(frmVbrBitrate);
    highest->addWidget(lblVbrBitrate);
    highest->addWidget(sldrVbrBitrate);

    frmAdvanced = new QGroupBox(QStringLiteral("Advanced"), page);
    chWriteVBRHeader = new QCheckBox(QStringLiteral("Write VBR Header"), frmAdvanced);
    chStrictlyEnforceMinBitrate = new QCheckBox(QStringLiteral("Strictly enforce minimum bitrate"), frmAdvanced);
    auto* advanced = new QVBoxLayout(frmAdvanced);
    advanced->addWidget(chWriteVBRHeader);
    advanced->addWidget(chStrictlyEnforceMinBitrate);

    udVbrQuality = slider(0, 9, 5, page);
    // The ABR target runs from 4 to 320 and is shown as a plain number beside the slider.
    udAbrBitrate = slider(4, 320, 10, page);
    udAbrBitrate->setTickPosition(QSlider::NoTicks);

    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Coding Method:"), page), 0, 0);
    layout->addWidget(cmbVBRCodingMethod, 0, 1);
    layout->addWidget(frmVbrBitrate, 1, 0, 1, 2);
    layout->addWidget(frmAdvanced, 2, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("VBR Quality:"), page), 3, 0);
    layout->addLayout(withValue(udVbrQuality), 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Targed bitrate for ABR:"), page), 4, 0);
    layout->addLayout(withValue(udAbrBitrate), 4, 1);
    layout->setRowStretch(5, 1);
    return page;
}

QWidget* frmMP3::buildExpert() {
    auto* page = new QWidget;
    chErrorProtection = new QCheckBox(QStringLiteral("include CRC -Checksums"), page);
    chStrictlyISOCompliance = new QCheckBox(QStringLiteral("comply as much as possible to ISO MPEG standard"), page);
    chBlockType = new QCheckBox(QStringLiteral("allow block types to differ between channels"), page);
    chShortBlocks = new QCheckBox(QStringLiteral("short blocks"), page);
    chBitReservoir = new QCheckBox(QStringLiteral("bit reservoir"), page);
    cmbATHControl = new QComboBox(page);
    // The index becomes athPosition in readControls, so the entry order carries meaning.
    cmbATHControl->addItems({QStringLiteral("default"), QStringLiteral("only"), QStringLiteral("disabled"),
                             QStringLiteral("only for short blocks")});
    cmbEmphasis = new QComboBox(page);
    cmbEmphasis->addItems({QStringLiteral("default"), QStringLiteral("0/15 microseconds"), QStringLiteral("citt j.17")});

    auto* layout = new QGridLayout(page);
    int row = 0;
    // Each checkbox gets a row of its own spanning both columns. With five boxes the counter
    // reaches 5, so the combos land on rows 5 and 6 and the stretch goes to row 7.
    for (QCheckBox* box : {chErrorProtection, chStrictlyISOCompliance, chBlockType, chShortBlocks, chBitReservoir})
        layout->addWidget(box, row++, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("ATH Control :"), page), row, 0);
    layout->addWidget(cmbATHControl, row++, 1);
    layout->addWidget(new QLabel(QStringLiteral("De-emphasis :"), page), row, 0);
    layout->addWidget(cmbEmphasis, row++, 1);
    layout->setRowStretch(row, 1);
    return page;
}

QWidget* frmMP3::buildPresets() {
    auto* page = new QWidget;
    const QStringList names = {QStringLiteral("SW"),   QStringLiteral("AM"),     QStringLiteral("FM"),
                               QStringLiteral("Voice"), QStringLiteral("Radio"), QStringLiteral("Tape"),
                               QStringLiteral("HiFi"), QStringLiteral("CD"),     QStringLiteral("Studio"),
                               QStringLiteral("R3Mix")};
    auto* layout = new QGridLayout(page);
    // Buttons are stored at indexes 2 to 11, leaving slots 0 and 1 null. index - 2 picks both the
    // name and the grid cell as five rows by two columns: index 8 gives 6, which is "HiFi" at row
    // 6 % 5 = 1, column 6 / 5 = 1.
    for (int index = 2; index <= 11; ++index) {
        opPreset[index] = new QRadioButton(names[index - 2], page);
        layout->addWidget(opPreset[index], (index - 2) % 5, (index - 2) / 5);
    }
    layout->setRowStretch(5, 1);
    return page;
}

QWidget* frmMP3::buildAltPresets() {
    auto* page = new QWidget;
    const QStringList names = {QStringLiteral("Fast Standard"), QStringLiteral("Standard"),
                               QStringLiteral("Fast Extreme"), QStringLiteral("Extrene"), QStringLiteral("Insane")};
    auto* layout = new QVBoxLayout(page);
    for (int index = 1; index <= 5; ++index) {
        // Slots 1 to 5 hold the buttons and slot 0 stays null. Radio buttons with the same parent
        // exclude each other, so one is chosen per tab.
        opAltPreset[index] = new QRadioButton(names[index - 1], page);
        layout->addWidget(opAltPreset[index]);
    }
    // This matches AltPreset = 1 set in the constructor. setChecked does not emit clicked, so
    // on_opAltPreset_click does not run here.
    opAltPreset[1]->setChecked(true);
    layout->addStretch(1);
    return page;
}

void frmMP3::connectHandlers() {
    connect(sldrQuality, &QSlider::valueChanged, this, &frmMP3::on_sldrQuality_change);
    connect(sldrBitrate, &QSlider::valueChanged, this, &frmMP3::on_sldrBitrate_change);
    connect(sldrVbrBitrate, &QSlider::valueChanged, this, &frmMP3::on_sldrVbrBitrate_change);
    // currentIndexChanged fires only on a real change, which is why showControls also calls the
    // handler directly after setting the index.
    connect(cmbVBRCodingMethod, &QComboBox::currentIndexChanged, this, &frmMP3::on_cmbVBRCodingMethod_click);
    connect(chHFilt, &QCheckBox::toggled, this, &frmMP3::on_chHFilt_click);
    connect(chLFilt, &QCheckBox::toggled, this, &frmMP3::on_chLFilt_click);
    for (int index = 2; index <= 11; ++index)
        connect(opPreset[index], &QRadioButton::clicked, this, [this, index] { on_opPreset_click(index); });
    for (int index = 1; index <= 5; ++index)
        connect(opAltPreset[index], &QRadioButton::clicked, this, [this, index] { on_opAltPreset_click(index); });
}

// ---- Handlers ----

void frmMP3::on_sldrQuality_change() { settings().EncodeQuality = sldrQuality->value(); }

void frmMP3::on_sldrBitrate_change() {
    // The position is mapped to kbps through the table. The group box title shows the caption and
    // the tooltip shows the plain number.
    const int kbps = Mp3Options::bitrateAt(sldrBitrate->value());
    frmBitrate->setTitle(Mp3Options::bitrateCaption(kbps));
    sldrBitrate->setToolTip(QString::number(kbps));
}

void frmMP3::on_sldrVbrBitrate_change() {
    // This is the VBR counterpart of on_sldrBitrate_change; here the caption goes to the label
    // inside the group box instead of a title.
    const int kbps = Mp3Options::bitrateAt(sldrVbrBitrate->value());
    lblVbrBitrate->setText(Mp3Options::bitrateCaption(kbps));
    sldrVbrBitrate->setToolTip(QString::number(kbps));
}

void frmMP3::on_cmbVBRCodingMethod_click() {
    constexpr int kNone = 0;
    constexpr int kAbr = 5;
    const int method = cmbVBRCodingMethod->currentIndex();
    // Any method but None enables the VBR frames and their controls. Within those, ABR swaps the
    // quality slider for the target slider. For example, index 3 ("New") enables udVbrQuality and
    // disables udAbrBitrate, while index 5 does the reverse.
    const bool vbr = method != kNone;
    for (QWidget* w : std::initializer_list<QWidget*>{frmVbrBitrate, frmAdvanced, sldrVbrBitrate, chWriteVBRHeader,
                                                     chStrictlyEnforceMinBitrate})
        w->setEnabled(vbr);
    udVbrQuality->setEnabled(vbr && method != kAbr);
    udAbrBitrate->setEnabled(method == kAbr);
}

void frmMP3::on_chHFilt_click() {
    // The frequency and width sliders follow the checkbox; when unchecked they keep their values
    // but cannot be moved.
    Slider1->setEnabled(chHFilt->isChecked());
    udHFiltW->setEnabled(chHFilt->isChecked());
}

void frmMP3::on_chLFilt_click() {
    udLFiltF->setEnabled(chLFilt->isChecked());
    udLFiltW->setEnabled(chLFilt->isChecked());
}

// The number, 2 to 11, is kept until Apply hands it to SelectPreset.
void frmMP3::on_opPreset_click(int index) { Preset = int16_t(index); }

void frmMP3::on_opAltPreset_click(int index) { AltPreset = int16_t(index); }

// ---- Settings and controls ----

Mp3Settings& frmMP3::settings() {
    // The pointer is fetched from the writer on the first call only; every later call returns the
    // same object without asking FileW again.
    if (!settings_)
        settings_ = &converter.FileW->Mp3Settings();
    return *settings_;
}

void frmMP3::LoadMp3Settings() {
    // The controls' present values are read first and given to Mp3Options::load together with the
    // settings; showControls then puts the resulting record back on screen.
    Mp3Options::Controls controls = readControls();
    Mp3Options::load(settings(), controls);
    showControls(controls);
}

void frmMP3::ApplyMp3Settings() {
    // On the two preset tabs only the chosen preset is applied to the settings, and the controls
    // are reloaded so the other tabs show what the preset set. On any other tab every control on
    // all tabs is written back, not just the visible ones.
    switch (tabMP3->currentIndex()) {
    case PresetTab:
        settings().SelectPreset(Preset);
        LoadMp3Settings();
        break;
    case AltPresetTab:
        settings().SelectAltPreset(AltPreset);
        LoadMp3Settings();
        break;
    default:
        Mp3Options::write(readControls(), settings());
        break;
    }
    // This runs after every branch, so the converter's rate list always shows the writer's new
    // format text.
    converter.ShowWriterFormat();
}

Mp3Options::Controls frmMP3::readControls() const {
    Mp3Options::Controls c;
    c.bitratePosition = sldrBitrate->value();
    // The captions are read along with the positions, so a caption naming a rate that is not in
    // the table survives a write and load round trip.
    c.bitrateCaption = frmBitrate->title();
    c.quality = sldrQuality->value();
    c.channelModePosition = cmbChMode->currentIndex();
    c.highpass = chHFilt->isChecked();
    c.highpassFrequency = Slider1->value();
    c.highpassWidth = udHFiltW->value();
    c.lowpass = chLFilt->isChecked();
    c.lowpassFrequency = udLFiltF->value();
    c.lowpassWidth = udLFiltW->value();
    c.vbrMethodPosition = cmbVBRCodingMethod->currentIndex();
    c.vbrBitratePosition = sldrVbrBitrate->value();
    c.vbrBitrateCaption = lblVbrBitrate->text();
    c.writeVbrHeader = chWriteVBRHeader->isChecked();
    c.enforceMinBitrate = chStrictlyEnforceMinBitrate->isChecked();
    c.vbrQuality = udVbrQuality->value();
    c.abrBitrate = udAbrBitrate->value();
    c.crc = chErrorProtection->isChecked();
    c.strictIso = chStrictlyISOCompliance->isChecked();
    c.blockTypeDiff = chBlockType->isChecked();
    c.shortBlocks = chShortBlocks->isChecked();
    c.bitReservoir = chBitReservoir->isChecked();
    c.athPosition = cmbATHControl->currentIndex();
    c.emphasisPosition = cmbEmphasis->currentIndex();
    return c;
}

// In the order the values are loaded; a slider's move shows its own
// table value, so the captions, which may name a rate the table lacks,
// come after their sliders.
void frmMP3::showControls(const Mp3Options::Controls& c) {
    // setValue runs on_sldrQuality_change when the value changes, which writes the loaded value
    // straight back into EncodeQuality.
    sldrQuality->setValue(c.quality);
    sldrBitrate->setValue(c.bitratePosition);
    frmBitrate->setTitle(c.bitrateCaption);
    sldrVbrBitrate->setValue(c.vbrBitratePosition);
    lblVbrBitrate->setText(c.vbrBitrateCaption);
    udVbrQuality->setValue(c.vbrQuality);
    cmbVBRCodingMethod->setCurrentIndex(c.vbrMethodPosition);
    // setCurrentIndex emits no signal when the index is unchanged, so the enabling rules are run
    // explicitly to match the loaded method.
    on_cmbVBRCodingMethod_click();
    udAbrBitrate->setValue(c.abrBitrate);
    cmbChMode->setCurrentIndex(c.channelModePosition);
    chWriteVBRHeader->setChecked(c.writeVbrHeader);
    chStrictlyEnforceMinBitrate->setChecked(c.enforceMinBitrate);
    Slider1->setValue(c.highpassFrequency);
    chHFilt->setChecked(c.highpass);
    udHFiltW->setValue(c.highpassWidth);
    // The explicit call covers the case where setChecked left the box unchanged and so emitted no
    // toggled.
    on_chHFilt_click();
    udLFiltF->setValue(c.lowpassFrequency);
    chLFilt->setChecked(c.lowpass);
    udLFiltW->setValue(c.lowpassWidth);
    on_chLFilt_click();
    cmbATHControl->setCurrentIndex(c.athPosition);
    cmbEmphasis->setCurrentIndex(c.emphasisPosition);
    chErrorProtection->setChecked(c.crc);
    chBlockType->setChecked(c.blockTypeDiff);
    chBitReservoir->setChecked(c.bitReservoir);
    chShortBlocks->setChecked(c.shortBlocks);
    chStrictlyISOCompliance->setChecked(c.strictIso);
}
