#pragma once
#include <QObject>
#include <QString>

// Shows folders in the desktop's file manager: xdg-open (package xdg-utils)
// is started with the folder as its one argument, never through a shell.
// When there is no xdg-open, or xdg-open ends without having found a
// program for folders, failed() says so in a message for the user.
class FolderOpener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void open(const QString& folder);

signals:
    void failed(const QString& message);
};
