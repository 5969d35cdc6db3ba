#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

// One running program per user: a lock file in the per-user data folder,
// named after the main window's caption. The lock is held as long as this
// object lives; a lock left by a program that died is taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name);

    // False only when another running program holds the lock. A lock that
    // cannot be made at all (no writable folder) does not stop the program.
    bool acquire();

private:
    std::unique_ptr<QLockFile> lock_;
};
