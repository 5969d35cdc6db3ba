/*
 * Builds the ID3 tag editor dialog for one MP3 file. The constructor lays out the tag fields, the
 * no-tag notice, the buttons and the MPEG facts group. It then fills them from the file's ID3v1
 * tag and its MPEG frame header, and runs the skin's window-load steps when a skin is given. The
 * tag group and the no-tag group share one grid cell, as do the Save/Cancel/Remove row and "Add
 * ID3", and showTagGroup() decides which of each pair is visible. Save, Remove and Add write
 * through Id3v1 and report a failed write with one warning. Save and Remove accept the dialog only
 * when their write succeeds.
 */
#include "gui/tags/frmTag.h"

#include "core/tags/MpegHeader.h"
#include "core/tags/Id3v1.h"
#include "gui/controls/CentreOnScreen.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/skin/SkinCommands.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

// Shown by showWriteError() after a failed save, removal or addition.
const QString frmTag::WriteErrorText = QStringLiteral(
    "Can't write to file.  The source file may be in use or files on CD-ROM drive are read-only.");
const QString frmTag::WriteErrorTitle = QStringLiteral("Access denided...");
const QString frmTag::UnwritableQuestion = QStringLiteral(
    "The ID3 tag cannot hold these characters: %1\nThey will be saved as \"?\". Save anyway?");

namespace {

// Stops typing at `maxLength` characters; the callers pass the Id3v1 field widths.
QLineEdit* lineEdit(int maxLength, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    return edit;
}

}  // namespace

// CustomizeWindowHint makes only the listed hints apply: title bar, system menu, minimise and
// close.
frmTag::frmTag(const QString& tagFilePath, MessageBoxes& messages, QWidget* parent, Skin* skin)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      filePath_(tagFilePath),
      messages_(messages) {
    setWindowTitle(QStringLiteral("ID3 Tag Editor"));
    setModal(true);
    // Group captions are bold; the controls inside keep the normal font.
    setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    // The widgets must exist before ReadTag() and ShowMpegInfo() fill them, and buildMpegGroup()
    // adds to the grid layout that buildTagGroups() installs, so it must run second.
    buildTagGroups();
    buildMpegGroup();
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it and it
    // follows the size of whichever groups showTagGroup() leaves visible.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    ReadTag();
    ShowMpegInfo();
    // The skin steps run last, once every label and field already holds its text.
    if (skin)
        SkinCommands::RunWindowLoadSteps(*skin, this);
}

void frmTag::buildTagGroups() {
    frmID3 = new QGroupBox(QStringLiteral("Tag info"), this);
    Title = lineEdit(Id3v1::TextFieldWidth, frmID3);
    Artist = lineEdit(Id3v1::TextFieldWidth, frmID3);
    Album = lineEdit(Id3v1::TextFieldWidth, frmID3);
    Comment = lineEdit(Id3v1::TextFieldWidth, frmID3);
    Year = lineEdit(Id3v1::YearWidth, frmID3);
    Genre = new QComboBox(frmID3);
    Genre->setEditable(false);
    fillGenreList();
    auto* fields = new QFormLayout(frmID3);
    fields->addRow(QStringLiteral("Title"), Title);
    fields->addRow(QStringLiteral("Artist"), Artist);
    fields->addRow(QStringLiteral("Album"), Album);
    fields->addRow(QStringLiteral("Comment"), Comment);
    fields->addRow(QStringLiteral("Year"), Year);
    fields->addRow(QStringLiteral("Genre"), Genre);

    frmNoTag = new QGroupBox(QStringLiteral("Tag info"), this);
    labNoTag = new QLabel(QStringLiteral("This MP3 doesn't contain ID3 Tag"), frmNoTag);
    (new QVBoxLayout(frmNoTag))->addWidget(labNoTag);

    frmButtons = new QWidget(this);
    cmdSave = new QPushButton(QStringLiteral("Save"), frmButtons);
    cmdSave->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), frmButtons);
    cmdRemove = new QPushButton(QStringLiteral("Remove ID3"), frmButtons);
    auto* buttons = new QHBoxLayout(frmButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdRemove);
    // Parented to the dialog rather than to frmButtons, so it can stay visible while the button
    // row is hidden.
    cmdAdd = new QPushButton(QStringLiteral("Add ID3"), this);

    connect(cmdSave, &QPushButton::clicked, this, &frmTag::on_cmdSave_clicked);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTag::on_cmdCancel_clicked);
    connect(cmdRemove, &QPushButton::clicked, this, &frmTag::on_cmdRemove_clicked);
    connect(cmdAdd, &QPushButton::clicked, this, &frmTag::on_cmdAdd_clicked);

    // The tag group lies over the no-tag group, the buttons over "Add ID3":
    // each pair shares one place and showTagGroup() decides which is seen.
    auto* grid = new QGridLayout(this);
    grid->addWidget(frmNoTag, 0, 0);
    grid->addWidget(frmID3, 0, 0);
    // AlignLeft keeps the lone button at its own width instead of stretching it across the cell.
    grid->addWidget(cmdAdd, 1, 0, Qt::AlignLeft);
    grid->addWidget(frmButtons, 1, 0);
    // Starts in the tagged state; ReadTag() switches to the no-tag group only for an untagged
    // file.
    showTagGroup(true);
}

void frmTag::buildMpegGroup() {
    frmMPEG = new QGroupBox(QStringLiteral("MPEG info"), this);
    auto* labels = new QVBoxLayout(frmMPEG);
    auto label = [&](const QString& caption) {
        auto* created = new QLabel(caption, frmMPEG);
        labels->addWidget(created);
        return created;
    };
    labsize = label(QStringLiteral("Size:"));
    lablength = label(QStringLiteral("Length:"));
    // These three start empty because ShowMpegInfo() replaces their whole text, while the
    // captioned labels get their value appended.
    labLayer = label(QString());
    labBitRate = label(QString());
    labFreqChan = label(QString());
    labcrc = label(QStringLiteral("CRCs:"));
    labcopy = label(QStringLiteral("Copyrighted:"));
    labOriginal = label(QStringLiteral("Original:"));
    labEmphasis = label(QStringLiteral("Emphasis:"));
    labels->addStretch();
    // The MPEG group spans both grid rows in a second column. The cast holds because
    // buildTagGroups() set a QGridLayout on the dialog.
    static_cast<QGridLayout*>(layout())->addWidget(frmMPEG, 0, 1, 2, 1);
}

// Sorts the genre numbers by name, ignoring case, and stores each number as its item's data. Row
// order and saved number are therefore independent: a genre numbered 17 may sit at row 0, and Save
// still writes 17.
void frmTag::fillGenreList() {
    QList<int> genres(Id3v1::GenreCount);
    std::iota(genres.begin(), genres.end(), 0);
    std::sort(genres.begin(), genres.end(), [](int a, int b) {
        return Id3v1::genreName(a).compare(Id3v1::genreName(b), Qt::CaseInsensitive) < 0;
    });
    for (int genre : genres)
        Genre->addItem(Id3v1::genreName(genre), genre);
    // No genre is selected until ReadTag() finds one.
    Genre->setCurrentIndex(-1);
}

void frmTag::showTagGroup(bool tagged) {
    frmID3->setVisible(tagged);
    frmButtons->setVisible(tagged);
    frmNoTag->setVisible(!tagged);
    cmdAdd->setVisible(!tagged);
}

// Used by "Add ID3", so the new tag starts from empty fields rather than from an earlier read.
void frmTag::clearFields() {
    for (QLineEdit* field : {Title, Artist, Album, Year, Comment})
        field->clear();
    Genre->setCurrentIndex(-1);
}

void frmTag::ReadTag() {
    // There are three outcomes. An untagged file swaps to the no-tag group, a failed read leaves
    // the empty fields, and a successful read fills every field.
    const Id3v1::ReadResult read = Id3v1::readFile(filePath_);
    if (read.status == Id3v1::ReadResult::Status::Untagged) {
        showTagGroup(false);
        return;
    }
    if (read.status == Id3v1::ReadResult::Status::Failed)
        return;  // the fields stay empty, the tag group stays shown
    Title->setText(read.tag.title);
    Artist->setText(read.tag.artist);
    Album->setText(read.tag.album);
    Year->setText(read.tag.year);
    Comment->setText(read.tag.comment);
    // findData gives -1 when the stored genre number has no item, which leaves no genre selected.
    Genre->setCurrentIndex(Genre->findData(read.tag.genre));
}

// When ReadMpegInfo returns false, the not-MP3 message is shown and the labels are still filled
// from whatever `info` holds. Only an MpegInfoError leaves the labels at their captions.
void frmTag::ShowMpegInfo() {
    MpegInfo info;
    try {
        if (!ReadMpegInfo(filePath_, info))
            messages_.critical(this, QString::fromLatin1(NotMp3Title), QString::fromLatin1(NotMp3Message));
    } catch (const MpegInfoError&) {
        return;  // no MPEG facts to show
    }
    labsize->setText(labsize->text() + u' ' + info.Size);
    lablength->setText(lablength->text() + u' ' + info.Length);
    labLayer->setText(info.MpegVersion + u' ' + info.Layer);
    labBitRate->setText(info.Bitrate);
    labFreqChan->setText(info.SampleRate + u' ' + info.Channels);
    labcrc->setText(labcrc->text() + info.Crc);
    labcopy->setText(labcopy->text() + info.Copyright);
    labEmphasis->setText(labEmphasis->text() + info.EmphasisMode);
    labOriginal->setText(labOriginal->text() + info.Original);
}

void frmTag::showWriteError() {
    messages_.warning(this, WriteErrorTitle, WriteErrorText);
}

// Builds the tag from the fields; no genre selected (index -1) saves Id3v1::NoGenre.
void frmTag::on_cmdSave_clicked() {
    Id3v1::Tag tag;
    tag.title = Title->text();
    tag.artist = Artist->text();
    tag.album = Album->text();
    tag.year = Year->text();
    tag.comment = Comment->text();
    tag.genre = Genre->currentIndex() >= 0 ? Genre->currentData().toInt() : Id3v1::NoGenre;
    const QString unwritable = Id3v1::unwritableCharacters(tag);
    // Declining the question leaves the dialog open with nothing written.
    if (!unwritable.isEmpty() && !messages_.question(this, windowTitle(), UnwritableQuestion.arg(unwritable)))
        return;
    QString error;
    // A failed save warns and keeps the dialog open; only a successful save accepts.
    if (!Id3v1::saveToFile(filePath_, tag, error)) {
        showWriteError();
        return;
    }
    accept();
}

void frmTag::on_cmdCancel_clicked() {
    reject();
}

void frmTag::on_cmdRemove_clicked() {
    // The title changes before the write and stays changed if the removal fails.
    setWindowTitle(QStringLiteral("Removing Tag"));
    QString error;
    if (!Id3v1::removeFromFile(filePath_, error)) {
        showWriteError();
        return;
    }
    accept();
}

void frmTag::on_cmdAdd_clicked() {
    // Swaps to the emptied fields before writing and keeps the dialog open. If the addition fails,
    // the fields stay shown and only the warning tells the user.
    showTagGroup(true);
    clearFields();
    QString error;
    if (!Id3v1::addToFile(filePath_, error))
        showWriteError();
}

void frmTag::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base showEvent, so the dialog is re-centred each time it is shown.
    centreOnScreen(this);
}
