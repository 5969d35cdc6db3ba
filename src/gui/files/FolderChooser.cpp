#include "gui/files/FolderChooser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

FolderChooser::FolderChooser(QWidget* owner, const QString& title)
    : QDialog(owner),
      lblTitle(new QLabel(title, this)),
      tvwFolders(new QTreeView(this)),
      txtPath(new QLineEdit(this)),
      cmdButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      folders_(new QFileSystemModel(this)) {
    setWindowTitle(title);
    lblTitle->setWordWrap(true);

    folders_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    folders_->setReadOnly(true);
    folders_->setRootPath(QDir::rootPath());
    tvwFolders->setModel(folders_);
    tvwFolders->setHeaderHidden(true);
    for (int column = 1; column < folders_->columnCount(); ++column)
        tvwFolders->hideColumn(column);
    tvwFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwFolders->expand(folders_->index(QDir::rootPath()));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(tvwFolders, 1);
    layout->addWidget(txtPath);
    layout->addWidget(cmdButtons);
    resize(420, 480);

    // Selection, not the current item: the tree moves its current item by
    // itself when it gets the focus, and that must not replace a typed path.
    connect(tvwFolders->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FolderChooser::on_tvwFolders_selectionChanged);
    connect(cmdButtons, &QDialogButtonBox::accepted, this, &FolderChooser::accept);
    connect(cmdButtons, &QDialogButtonBox::rejected, this, &FolderChooser::reject);
}

void FolderChooser::setTypedPathMissingHandler(TypedPathHandler handler) {
    onTypedPathMissing_ = std::move(handler);
}

void FolderChooser::SelectFolder(const QString& path) {
    const QModelIndex index = folders_->index(path);
    if (index.isValid()) {
        tvwFolders->setCurrentIndex(index);
        tvwFolders->scrollTo(index);
    }
    txtPath->setText(path);
}

void FolderChooser::accept() {
    const QString typed = txtPath->text();
    if (QDir::isAbsolutePath(typed) && QFileInfo(typed).isDir()) {
        chosenPath_ = QDir::cleanPath(typed);
        QDialog::accept();
        return;
    }
    if (onTypedPathMissing_ && onTypedPathMissing_(*this) == ChooserReply::StayOpen)
        return;
    chosenPath_.clear();
    QDialog::accept();
}

void FolderChooser::on_tvwFolders_selectionChanged(const QItemSelection& selected) {
    if (!selected.isEmpty())
        txtPath->setText(folders_->filePath(selected.indexes().constFirst()));
}
