#pragma once
// The ID3 tag editor: shows one MP3 file's ID3v1 tag beside the facts of its
// first MPEG frame header, and saves, adds or removes the tag.
#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class MessageBoxes;
class Skin;

class frmTag : public QDialog {
    Q_OBJECT
public:
    // Reads the tag and the MPEG facts of `tagFilePath` at once; its messages
    // go through `messages`. With a skinning component the editor runs the
    // skin steps of a window's load.
    frmTag(const QString& tagFilePath, MessageBoxes& messages, QWidget* parent = nullptr, Skin* skin = nullptr);

    // The write-error message and its title.
    static const QString WriteErrorText;
    static const QString WriteErrorTitle;
    // Asked before saving characters the tag cannot hold (%1: them).
    static const QString UnwritableQuestion;

    QGroupBox* frmID3;
    QGroupBox* frmNoTag;
    QWidget* frmButtons;
    QGroupBox* frmMPEG;
    QLineEdit* Title;
    QLineEdit* Artist;
    QLineEdit* Album;
    QLineEdit* Comment;
    QLineEdit* Year;
    QComboBox* Genre;
    QLabel* labNoTag;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QPushButton* cmdRemove;
    QPushButton* cmdAdd;
    QLabel* labsize;
    QLabel* lablength;
    QLabel* labLayer;
    QLabel* labBitRate;
    QLabel* labFreqChan;
    QLabel* labcrc;
    QLabel* labcopy;
    QLabel* labOriginal;
    QLabel* labEmphasis;

    void on_cmdSave_clicked();
    void on_cmdCancel_clicked();
    void on_cmdRemove_clicked();
    void on_cmdAdd_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTagGroups();
    void buildMpegGroup();
    void fillGenreList();
    void ReadTag();
    void ShowMpegInfo();
    // Shows the tag fields and their buttons, or the no-tag text and "Add ID3".
    void showTagGroup(bool tagged);
    void clearFields();
    void showWriteError();

    QString filePath_;
    MessageBoxes& messages_;
};
