#include "gui/tags/frmChoose.h"

#include "core/tags/ChooserPaths.h"
#include "gui/controls/CentreOnScreen.h"
#include "gui/skin/SkinCommands.h"
#include "gui/tags/frmTag.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>

namespace {

// The folder list's entries hold the folder they lead to.
constexpr int FolderPathRole = Qt::UserRole;
constexpr int IndentPerLevel = 2;

QListWidgetItem* folderItem(const ChooserFolder& folder, QStyle* style) {
    auto* item = new QListWidgetItem(QString(folder.depth * IndentPerLevel, u' ') + folder.name);
    item->setData(FolderPathRole, folder.path);
    item->setIcon(style->standardIcon(folder.current || folder.name == u"/" ? QStyle::SP_DirOpenIcon
                                                                             : QStyle::SP_DirClosedIcon));
    return item;
}

}  // namespace

frmChoose* openTagEditor(QWidget* mainWindow, MessageBoxes& messages, Skin* skin) {
    static QPointer<frmChoose> chooser;
    if (!chooser) {
        chooser = new frmChoose(messages, mainWindow, skin);
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        if (mainWindow)
            QObject::connect(mainWindow, &QObject::destroyed, chooser, &QWidget::close);
    }
    chooser->show();
    chooser->raise();
    if (mainWindow)
        mainWindow->showMinimized();
    return chooser;
}

frmChoose::frmChoose(MessageBoxes& messages, QWidget* mainWindow, Skin* skin)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      messages_(messages),
      mainWindow_(mainWindow),
      skin_(skin) {
    setWindowTitle(QStringLiteral("Select MP3 file"));
    drvMP3 = new QComboBox(this);
    drvMP3->addItems(chooserDrives());
    dirMP3 = new QListWidget(this);
    fileMP3 = new QListWidget(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(drvMP3, 0, 0);
    grid->addWidget(dirMP3, 1, 0);
    grid->addWidget(fileMP3, 0, 1, 2, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    setFolder(QDir::currentPath());

    connect(drvMP3, &QComboBox::currentIndexChanged, this, &frmChoose::on_drvMP3_currentIndexChanged);
    connect(dirMP3, &QListWidget::itemActivated, this, &frmChoose::enterFolder);
    connect(dirMP3, &QListWidget::itemClicked, this, &frmChoose::on_dirMP3_itemClicked);
    connect(fileMP3, &QListWidget::itemDoubleClicked, this, &frmChoose::on_fileMP3_itemDoubleClicked);
    if (skin_)
        SkinCommands::RunWindowLoadSteps(*skin_, this);
}

void frmChoose::selectDriveOf(const QString& path) {
    int best = 0;
    for (int i = 0; i < drvMP3->count(); ++i) {
        const QString root = drvMP3->itemText(i);
        const bool contains = path == root || path.startsWith(TagFilePath(root, QString()));
        if (contains && root.size() > drvMP3->itemText(best).size())
            best = i;
    }
    drvMP3->setCurrentIndex(best);
}

// The folder list shows the chain from the root down to the folder, which
// is marked (bold and selected), then its subfolders; the drive list shows
// the drive that holds it.
void frmChoose::setFolder(const QString& path) {
    currentFolder_ = QDir::cleanPath(QDir(path).absolutePath());
    dirMP3->clear();
    for (const ChooserFolder& folder : chooserFolderList(currentFolder_)) {
        QListWidgetItem* item = folderItem(folder, style());
        dirMP3->addItem(item);
        if (folder.current) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            dirMP3->setCurrentItem(item);
        }
    }
    {
        const QSignalBlocker quiet(drvMP3);
        selectDriveOf(currentFolder_);
    }
    on_dirMP3_changed();
}

void frmChoose::enterFolder(QListWidgetItem* item) { setFolder(item->data(FolderPathRole).toString()); }

// One click on a folder above the current one goes there; a subfolder is
// entered by a double-click (or Enter), as any entry.
void frmChoose::on_dirMP3_itemClicked(QListWidgetItem* item) {
    const QString folder = item->data(FolderPathRole).toString();
    if (folder != currentFolder_ && currentFolder_.startsWith(TagFilePath(folder, QString())))
        enterFolder(item);
}

void frmChoose::on_drvMP3_currentIndexChanged() {
    if (drvMP3->currentIndex() < 0)
        return;
    setFolder(drvMP3->currentText());
}

void frmChoose::on_dirMP3_changed() {
    fileMP3->clear();
    fileMP3->addItems(chooserMp3Files(currentFolder_));
}

void frmChoose::on_fileMP3_itemDoubleClicked(QListWidgetItem* item) {
    frmTag editor(TagFilePath(currentFolder_, item->text()), messages_, this, skin_);
    editor.exec();
}

void frmChoose::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    centreOnScreen(this);
}

void frmChoose::closeEvent(QCloseEvent* event) {
    if (mainWindow_)
        mainWindow_->showNormal();
    event->accept();
}
