/*
 * Builds the Ogg Vorbis dialog from three group boxes and keeps an OggOptions record in step with
 * the controls. Each construction resets the record to OggOptions defaults and pushes it onto the
 * controls; the handlers are already connected at that point. Slider handlers map positions
 * through the OggSliders tables and write the table values into the record. The checkbox handlers
 * enable and disable the frames and sliders, with quality taking precedence over VBR. Apply sends
 * the record to the converter's writer with sendOggOptions and refreshes the converter's rate
 * list.
 */
#include "gui/convert/frmOgg.h"

#include "gui/convert/frmconverter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace {

constexpr int kNominalPositionAtLoad = 2;  // 128 kbit/s

QSlider* bitrateSlider(QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    // Positions start at OggSliders::FirstPosition, with one position per entry in the Bitrates
    // table; OggSliders::bitrateAt turns a position back into kbps.
    s->setRange(OggSliders::FirstPosition, OggSliders::FirstPosition + int(OggSliders::Bitrates.size()) - 1);
    s->setPageStep(1);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

// "Current nominal bitrate: 128 kbit" and the like.
QString bitrateText(const char* which, int kbps) {
    return QStringLiteral("Current %1 bitrate: %2 kbit").arg(QLatin1String(which)).arg(kbps);
}

// A bit-rate slider moved: the variable takes the table value, the label
// and the tooltip show it.
void takeBitrate(QSlider* slider, QLabel* label, const char* which, int16_t& variable) {
    // The table value is narrowed to int16_t to fit the OggOptions field.
    variable = int16_t(OggSliders::bitrateAt(slider->value()));
    label->setText(bitrateText(which, variable));
    slider->setToolTip(QString::number(variable));
}

// The slider moves to the table position of `kbps` when it is listed.
void showBitrate(QSlider* slider, QLabel* label, const char* which, int kbps) {
    if (const std::optional<int> position = OggSliders::positionOf(kbps))
        slider->setValue(*position);
    // The label shows kbps even when the table does not list it; in that case the slider keeps its
    // previous position.
    label->setText(bitrateText(which, kbps));
}

}  // namespace

frmOgg::frmOgg(frmconverter& converter) : ConverterOptionsDialog(converter) {
    setWindowTitle(QStringLiteral("Ogg Vorbis Option"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildOption());
    layout->addWidget(buildVbr());
    layout->addWidget(buildQuality());
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connectHandlers();
    // The handlers are connected before loading, so the setValue calls in loadDialog run them
    // whenever a value actually changes.
    loadDialog();
}

QGroupBox* frmOgg::buildOption() {
    frmOption = new QGroupBox(QStringLiteral("Option"), this);
    lblBitrate = new QLabel(frmOption);
    sldrBitrate = bitrateSlider(frmOption);
    chVbr = new QCheckBox(QStringLiteral("VBR Enabled"), frmOption);
    chQuality = new QCheckBox(QStringLiteral("Quality Enabled"), frmOption);
    auto* layout = new QVBoxLayout(frmOption);
    layout->addWidget(lblBitrate);
    layout->addWidget(sldrBitrate);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(chVbr);
    boxes->addWidget(chQuality);
    layout->addLayout(boxes);
    return frmOption;
}

QGroupBox* frmOgg::buildVbr() {
    frmVbr = new QGroupBox(QStringLiteral("VBR"), this);
    lblMinBitrate = new QLabel(frmVbr);
    sldrMinBitrate = bitrateSlider(frmVbr);
    lblMaxBitrate = new QLabel(frmVbr);
    sldrMaxBitrate = bitrateSlider(frmVbr);
    auto* layout = new QVBoxLayout(frmVbr);
    for (QWidget* w : std::initializer_list<QWidget*>{lblMinBitrate, sldrMinBitrate, lblMaxBitrate, sldrMaxBitrate})
        layout->addWidget(w);
    return frmVbr;
}

QGroupBox* frmOgg::buildQuality() {
    frmQuality = new QGroupBox(QStringLiteral("Quality (Compression)"), this);
    sldrQuality = new QSlider(Qt::Horizontal, frmQuality);
    sldrQuality->setRange(0, 1000);
    sldrQuality->setTickPosition(QSlider::TicksBelow);
    sldrQuality->setTickInterval(100);
    sldrQuality->setPageStep(100);
    sldrQuality->setMinimumWidth(300);
    (new QVBoxLayout(frmQuality))->addWidget(sldrQuality);
    return frmQuality;
}

void frmOgg::connectHandlers() {
    connect(chVbr, &QCheckBox::toggled, this, &frmOgg::on_chVbr_click);
    connect(chQuality, &QCheckBox::toggled, this, &frmOgg::on_chQuality_click);
    connect(sldrBitrate, &QSlider::valueChanged, this, &frmOgg::on_sldrBitrate_change);
    connect(sldrMinBitrate, &QSlider::valueChanged, this, &frmOgg::on_sldrMinBitrate_change);
    connect(sldrMaxBitrate, &QSlider::valueChanged, this, &frmOgg::on_sldrMaxBitrate_change);
    connect(sldrQuality, &QSlider::valueChanged, this, &frmOgg::on_sldrQuality_change);
}

void frmOgg::loadDialog() {
    options = OggOptions{};
    // If this moves the slider, on_sldrBitrate_change runs and options.Bitrate takes the table
    // value for that position before the next line writes the label from it.
    sldrBitrate->setValue(kNominalPositionAtLoad);
    lblBitrate->setText(bitrateText("nominal", options.Bitrate));
    showBitrate(sldrMinBitrate, lblMinBitrate, "min", options.MinBitrate);
    showBitrate(sldrMaxBitrate, lblMaxBitrate, "max", options.MaxBitrate);
    chVbr->setChecked(options.VbrEnabled);
    // setChecked emits toggled only on a change, so the handler is called explicitly to apply the
    // enabling rules for the loaded value.
    on_chVbr_click();
    chQuality->setChecked(options.QualityEnabled);
    // This is called after the VBR step, so that when quality is on it overrides what
    // on_chVbr_click just enabled.
    on_chQuality_click();
    sldrQuality->setValue(options.Quality);
}

// ---- Handlers ----

// Checked: the frame "VBR" and its sliders are enabled. Unchecked: the
// sliders and the frame "Quality (Compression)" are disabled, the frame
// "VBR" is left as it is.
void frmOgg::on_chVbr_click() {
    const bool checked = chVbr->isChecked();
    if (checked)
        frmVbr->setEnabled(true);
    else
        frmQuality->setEnabled(false);
    sldrMinBitrate->setEnabled(checked);
    sldrMaxBitrate->setEnabled(checked);
    options.VbrEnabled = checked;
}

// Quality takes precedence over VBR.
void frmOgg::on_chQuality_click() {
    const bool checked = chQuality->isChecked();
    // The VBR frame is disabled in both cases; when quality is off, on_chVbr_click below enables
    // it again if VBR is checked.
    frmVbr->setEnabled(false);
    sldrQuality->setEnabled(checked);
    chVbr->setEnabled(!checked);
    sldrBitrate->setEnabled(!checked);
    if (checked) {
        sldrMinBitrate->setEnabled(false);
        sldrMaxBitrate->setEnabled(false);
        frmQuality->setEnabled(true);
    } else {
        // With quality off, the VBR checkbox decides the state of its frame and sliders again.
        on_chVbr_click();
    }
    options.QualityEnabled = checked;
}

void frmOgg::on_sldrBitrate_change() { takeBitrate(sldrBitrate, lblBitrate, "nominal", options.Bitrate); }

void frmOgg::on_sldrMinBitrate_change() { takeBitrate(sldrMinBitrate, lblMinBitrate, "min", options.MinBitrate); }

void frmOgg::on_sldrMaxBitrate_change() { takeBitrate(sldrMaxBitrate, lblMaxBitrate, "max", options.MaxBitrate); }

void frmOgg::on_sldrQuality_change() {
    // The slider runs from 0 to 1000 and the tooltip wording comes from OggSliders::qualityTip.
    options.Quality = int16_t(sldrQuality->value());
    sldrQuality->setToolTip(OggSliders::qualityTip(options.Quality));
}

void frmOgg::ApplyOggSettings() {
    // The whole record goes to the writer, including values for the modes that are switched off.
    sendOggOptions(options, *converter.FileW);
    converter.ShowWriterFormat();
}
