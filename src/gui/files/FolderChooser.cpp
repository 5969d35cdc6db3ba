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
      m_folders(new QFileSystemModel(this)) {
    setWindowTitle(title);
    lblTitle->setWordWrap(true);

    m_folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    m_folders->setReadOnly(true);
    m_folders->setRootPath(QDir::rootPath());
    tvwFolders->setModel(m_folders);
    tvwFolders->setHeaderHidden(true);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        tvwFolders->hideColumn(column);
    tvwFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwFolders->expand(m_folders->index(QDir::rootPath()));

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
    m_onTypedPathMissing = std::move(handler);
}

void FolderChooser::SelectFolder(const QString& path) {
    const QModelIndex index = m_folders->index(path);
    if (index.isValid()) {
        tvwFolders->setCurrentIndex(index);
        tvwFolders->scrollTo(index);
    }
    txtPath->setText(path);
}

void FolderChooser::accept() {
    const QString typed = txtPath->text();
    if (QDir::isAbsolutePath(typed) && QFileInfo(typed).isDir()) {
        m_chosenPath = QDir::cleanPath(typed);
        QDialog::accept();
        return;
    }
    if (m_onTypedPathMissing && m_onTypedPathMissing(*this) == ChooserReply::StayOpen)
        return;
    m_chosenPath.clear();
    QDialog::accept();
}

void FolderChooser::on_tvwFolders_selectionChanged(const QItemSelection& selected) {
    if (!selected.isEmpty())
        txtPath->setText(m_folders->filePath(selected.indexes().constFirst()));
}
