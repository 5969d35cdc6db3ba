#include "core/settings/UserStore.h"

#include "core/files/AppPaths.h"
#include "core/files/RenameWithoutReplacing.h"
#include "core/settings/Installation.h"
#include "core/settings/Registry.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

using Outcome = UserStoreCheck::Outcome;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Makes the folder and its parents; the errno of the first failure, 0 when
// the folder exists afterwards.
int makeFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir())
        return 0;
    if (info.exists())
        return ENOTDIR;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath()) {
        if (const int error = makeFolder(parent))
            return error;
    }
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 && errno != EEXIST)
        return errno;
    return QFileInfo(folder).isDir() ? 0 : ENOTDIR;
}

enum class StoreState { Sound, Damaged, Locked, Unwritable };

struct StoreProbe {
    StoreState state = StoreState::Sound;
    QString reason;
};

bool damagedCode(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

// Reads the whole store (SQLite's quick check) and takes the write lock
// once, each within the wait.
StoreProbe probeStore(const QString& file, std::chrono::milliseconds lockWait) {
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    struct Close {
        sqlite3* db;
        ~Close() { sqlite3_close(db); }
    } close{db};
    if (opened != SQLITE_OK) {
        const int error = sqlite3_system_errno(db);
        return {StoreState::Unwritable, error ? systemReason(error) : QString::fromUtf8(sqlite3_errstr(opened))};
    }
    sqlite3_busy_timeout(db, int(lockWait.count()));

    sqlite3_stmt* check = nullptr;
    int code = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    bool sound = code == SQLITE_OK;
    while (code == SQLITE_OK || code == SQLITE_ROW) {
        code = sqlite3_step(check);
        if (code == SQLITE_ROW)
            sound = sound && std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
    }
    sqlite3_finalize(check);
    if ((sqlite3_errcode(db) & 0xff) == SQLITE_BUSY)
        return {StoreState::Locked, {}};
    if (damagedCode(sqlite3_errcode(db) & 0xff) || !sound)
        return {StoreState::Damaged, {}};

    code = sqlite3_exec(db, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr) & 0xff;
    if (code == SQLITE_BUSY)
        return {StoreState::Locked, {}};
    if (damagedCode(code))
        return {StoreState::Damaged, {}};
    if (code != SQLITE_OK) {
        const int error = sqlite3_system_errno(db);
        return {StoreState::Unwritable, error ? systemReason(error) : QString::fromUtf8(sqlite3_errstr(code))};
    }
    return {};
}

// "settings-2026-12-01-damaged.sqlite", or "...-damaged-2.sqlite" when that
// is taken; the journal goes with it. 0 or the errno of the failure.
int setAside(const QString& file, QString* asidePath) {
    const QFileInfo info(file);
    const QString stem = info.completeBaseName() + QLatin1Char('-') +
                         QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("-damaged");
    for (int n = 1; n < 1000; ++n) {
        const QString aside = info.dir().filePath(
            stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QLatin1Char('.') + info.suffix());
        const int error = RenameWithoutReplacing(file, aside);
        if (error == EEXIST)
            continue;
        if (error)
            return error;
        *asidePath = aside;
        for (const QString& companion : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFileInfo::exists(file + companion)) {
                if (const int moved = RenameWithoutReplacing(file + companion, aside + companion))
                    return moved;
            }
        }
        return 0;
    }
    return EEXIST;
}

}  // namespace

UserStoreCheck PrepareUserStore(std::chrono::milliseconds lockWait) {
    UserStoreCheck check;
    const QString folder = AppPaths::userDataDir();
    check.path = SettingsStore::DatabaseFile(HKEY_CURRENT_USER);
    const auto unwritable = [&](const QString& reason) {
        return UserStoreCheck{Outcome::FolderNotWritable, folder, reason, {}};
    };
    if (const int error = makeFolder(folder))
        return unwritable(systemReason(error));

    const StoreProbe probe = probeStore(check.path, lockWait);
    switch (probe.state) {
    case StoreState::Locked: check.outcome = Outcome::InUse; return check;
    case StoreState::Unwritable: return unwritable(probe.reason);
    case StoreState::Damaged:
        if (const int error = setAside(check.path, &check.setAsideAs))
            return unwritable(systemReason(error));
        check.outcome = Outcome::DamagedSetAside;
        break;
    case StoreState::Sound: break;
    }
    Installation::CopyUserDefaults();
    return check;
}

QString UserStoreMessage(const UserStoreCheck& check) {
    switch (check.outcome) {
    case Outcome::Ready: return {};
    case Outcome::DamagedSetAside:
        return QStringLiteral("The settings file \"%1\" was damaged. It has been set aside as \"%2\", and the "
                              "settings start anew from the installation's values.")
            .arg(check.path, check.setAsideAs);
    case Outcome::FolderNotWritable:
        return QStringLiteral("The settings cannot be kept in the folder \"%1\": %2.").arg(check.path, check.reason);
    case Outcome::InUse:
        return QStringLiteral("The settings are in use by another program, which holds the file \"%1\". Please "
                              "close it and start this program again.")
            .arg(check.path);
    }
    return {};
}
