#pragma once
#include <QDialog>
#include <functional>

class QDialogButtonBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QItemSelection;
class QTreeView;

// What the chooser does after its owner has dealt with a typed path that
// does not exist.
enum class ChooserReply { Close, StayOpen };

// The folder chooser: a tree of the folders from the root "/" and a box in
// which the user can also type a path. The box shows the folder selected in
// the tree. OK takes the typed path when it names a folder; otherwise the
// chooser hands itself to its typed-path handler, which decides whether the
// chooser closes (choosing nothing) or stays open. OK is always enabled.
class FolderChooser : public QDialog {
    Q_OBJECT
public:
    using TypedPathHandler = std::function<ChooserReply(FolderChooser&)>;

    FolderChooser(QWidget* owner, const QString& title);

    void setTypedPathMissingHandler(TypedPathHandler handler);

    // Selects `path` in the tree and shows it in the path box.
    void SelectFolder(const QString& path);

    // The chosen folder without a trailing "/" (the root stays "/"), or ""
    // when nothing was chosen.
    QString ChosenPath() const { return chosenPath_; }

    void accept() override;

private:
    void on_tvwFolders_selectionChanged(const QItemSelection& selected);

    QLabel* lblTitle;
    QTreeView* tvwFolders;
    QLineEdit* txtPath;
    QDialogButtonBox* cmdButtons;
    QFileSystemModel* folders_;
    TypedPathHandler onTypedPathMissing_;
    QString chosenPath_;
};
