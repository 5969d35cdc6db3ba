#include "core/startup/SingleInstance.h"

#include "core/files/AppPaths.h"
#include "core/files/MakeFolderPath.h"

#include <QDir>

SingleInstance::SingleInstance(const QString& name) {
    MakeFolderPath(AppPaths::userDataDir());
    lock_ = std::make_unique<QLockFile>(QDir(AppPaths::userDataDir()).filePath(name + QStringLiteral(".lock")));
    // Never expire a live program's lock by its age.
    lock_->setStaleLockTime(0);
}

bool SingleInstance::acquire() {
    if (lock_->isLocked() || lock_->tryLock(0))
        return true;
    return lock_->error() != QLockFile::LockFailedError;
}
