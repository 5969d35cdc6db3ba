#pragma once
// The MP3 chooser of the tag editor: a drive list, a folder list and the
// "*.mp3" files of the folder; double-clicking a file opens the editor.
#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class MessageBoxes;
class Skin;
class frmChoose;

// The main window's "&Tag Editor" command: shows the chooser and minimises
// the main window, which closing the chooser restores. The chooser and its
// editor show their messages through `messages` and wear the skin of `skin`,
// the main window's skinning component, when there is one. Returns the
// chooser.
frmChoose* openTagEditor(QWidget* mainWindow, MessageBoxes& messages, Skin* skin = nullptr);

class frmChoose : public QWidget {
    Q_OBJECT
public:
    // With a skinning component the chooser runs the skin steps of a
    // window's load, and so does each editor it opens.
    explicit frmChoose(MessageBoxes& messages, QWidget* mainWindow = nullptr, Skin* skin = nullptr);

    // The folder the folder list shows and the file list lists.
    QString folder() const { return currentFolder_; }

    QComboBox* drvMP3;
    QListWidget* dirMP3;
    QListWidget* fileMP3;

    void on_drvMP3_currentIndexChanged();
    void on_dirMP3_changed();
    void on_dirMP3_itemClicked(QListWidgetItem* item);
    void on_fileMP3_itemDoubleClicked(QListWidgetItem* item);

    // Moves the folder list to `path` and the file list with it.
    void setFolder(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void selectDriveOf(const QString& path);
    void enterFolder(QListWidgetItem* item);

    MessageBoxes& messages_;
    QPointer<QWidget> mainWindow_;
    Skin* skin_;
    QString currentFolder_;
};
