#pragma once
#include <QString>
#include <chrono>

// The user's settings store at start-up, made ready before any setting is
// read: the data folder is made, the store is opened, checked and written
// once, and the installation's per-user defaults are copied where absent.
struct UserStoreCheck {
    enum class Outcome {
        Ready,
        DamagedSetAside,    // a damaged store was renamed aside; a new one holds the defaults
        FolderNotWritable,  // the data folder (or the store in it) cannot be written
        InUse,              // another program holds the store locked
    };
    Outcome outcome = Outcome::Ready;
    QString path;    // the store, or for FolderNotWritable the folder
    QString reason;  // FolderNotWritable: the system's reason
    QString setAsideAs;  // DamagedSetAside: the damaged store's new name
};

// A store that SQLite reports damaged (not a database, or cut short) is
// renamed "settings-<date>-damaged.sqlite" (the next free name; never
// deleted, never replacing a file) with its journal, and begun anew. A
// store another program holds locked longer than `lockWait` is left alone.
UserStoreCheck PrepareUserStore(std::chrono::milliseconds lockWait);

// What the user is told about the store ("" when it is ready). The program
// ends after the messages of FolderNotWritable and InUse.
QString UserStoreMessage(const UserStoreCheck& check);
