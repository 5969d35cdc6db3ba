#include "core/settings/SettingsDatabase.h"

#include <QStringList>
#include <limits>
#include <sqlite3.h>

namespace {

// A prepared statement that finalises itself. A statement that failed to
// prepare steps to an error, so callers test one result only.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (db)
            sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, qint64 number) {
        sqlite3_bind_int64(stmt_, index, number);
        return *this;
    }
    Statement& bind(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, const QByteArray& bytes) {
        // A zero-length blob must still be a blob, not NULL.
        sqlite3_bind_blob(stmt_, index, bytes.constData() ? bytes.constData() : "", int(bytes.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    // True while a row is available.
    bool nextRow() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    // Runs a statement that returns no rows.
    bool run() { return stmt_ && sqlite3_step(stmt_) == SQLITE_DONE; }

    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    QString text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                 sqlite3_column_bytes(stmt_, column));
    }
    QByteArray blob(int column) const {
        const void* data = sqlite3_column_blob(stmt_, column);
        return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, column));
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Key paths: backslash-separated, empty parts ignored, so "a\\b\" and "a\b"
// name the same key. The hive's root is the empty path.
QStringList keyParts(const QString& key) {
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString lookupForm(const QString& text) { return text.toCaseFolded(); }

// The type column as the file holds it: any 64-bit number.
RegType storedType(qint64 type) {
    return type < std::numeric_limits<int32_t>::min() || type > std::numeric_limits<int32_t>::max()
               ? REG_NONE
               : RegType(type);
}

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY,"
    " hive INTEGER NOT NULL,"
    " path TEXT NOT NULL,"
    " lookup TEXT NOT NULL,"
    " parent INTEGER REFERENCES keys(id),"
    " UNIQUE(hive, lookup));"
    "CREATE TABLE IF NOT EXISTS vals("
    " key INTEGER NOT NULL REFERENCES keys(id),"
    " name TEXT NOT NULL,"
    " lookup TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(key, lookup));";

}  // namespace

SettingsDatabase::SettingsDatabase(const QString& file, Access access) {
    // A reader opens the store for writing too where the file allows it
    // (SQLite falls back to reading only where it does not): a writer killed
    // in the middle of a change leaves a journal that must be rolled back
    // before the store can be read, which a read-only connection cannot do.
    // A reader never creates the store.
    const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Two instances of the program may write at the same moment.
    sqlite3_busy_timeout(db_, 5000);
    if (access == Access::ReadWrite && !createSchema()) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

SettingsDatabase::~SettingsDatabase() { sqlite3_close(db_); }

bool SettingsDatabase::createSchema() {
    return sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
}

template <typename Change>
void SettingsDatabase::inTransaction(Change&& change) {
    if (!db_ || sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    const bool ok = change();
    sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
}

std::optional<qint64> SettingsDatabase::findKey(Hive hive, const QString& key) const {
    Statement find(db_, "SELECT id FROM keys WHERE hive = ? AND lookup = ?");
    find.bind(1, qint64(hive)).bind(2, lookupForm(keyParts(key).join(QLatin1Char('\\'))));
    if (find.nextRow())
        return find.integer(0);
    return std::nullopt;
}

// Finds or creates the key and every missing parent; -1 on failure.
qint64 SettingsDatabase::ensureKey(Hive hive, const QString& key) {
    const QStringList parts = keyParts(key);
    std::optional<qint64> parent;
    for (qsizetype depth = 0; depth <= parts.size(); ++depth) {
        const QString path = parts.mid(0, depth).join(QLatin1Char('\\'));
        std::optional<qint64> id = findKey(hive, path);
        if (!id) {
            Statement insert(db_, "INSERT INTO keys(hive, path, lookup, parent) VALUES(?, ?, ?, ?)");
            insert.bind(1, qint64(hive)).bind(2, path).bind(3, lookupForm(path));
            if (parent)
                insert.bind(4, *parent);
            if (!insert.run())
                return -1;
            id = sqlite3_last_insert_rowid(db_);
        }
        parent = id;
    }
    return *parent;
}

std::optional<RawValue> SettingsDatabase::readValue(Hive hive, const QString& key,
                                                    const QString& name) const {
    const std::optional<qint64> id = findKey(hive, key);
    if (!id)
        return std::nullopt;
    Statement read(db_, "SELECT type, data FROM vals WHERE key = ? AND lookup = ?");
    read.bind(1, *id).bind(2, lookupForm(name));
    if (!read.nextRow())
        return std::nullopt;
    return RawValue{storedType(read.integer(0)), read.blob(1)};
}

bool SettingsDatabase::keyExists(Hive hive, const QString& key) const {
    return findKey(hive, key).has_value();
}

void SettingsDatabase::writeValue(Hive hive, const QString& key, const QString& name,
                                  const RawValue& value) {
    inTransaction([&] {
        const qint64 id = ensureKey(hive, key);
        if (id < 0)
            return false;
        Statement upsert(db_,
                         "INSERT INTO vals(key, name, lookup, type, data) VALUES(?, ?, ?, ?, ?) "
                         "ON CONFLICT(key, lookup) DO UPDATE SET type = excluded.type, "
                         "data = excluded.data");
        upsert.bind(1, id).bind(2, name).bind(3, lookupForm(name)).bind(4, qint64(value.type));
        upsert.bind(5, value.bytes);
        return upsert.run();
    });
}

void SettingsDatabase::deleteValue(Hive hive, const QString& key, const QString& name) {
    inTransaction([&] {
        const std::optional<qint64> id = findKey(hive, key);
        if (!id)
            return true;
        Statement remove(db_, "DELETE FROM vals WHERE key = ? AND lookup = ?");
        remove.bind(1, *id).bind(2, lookupForm(name));
        return remove.run();
    });
}

void SettingsDatabase::deleteKey(Hive hive, const QString& key) {
    if (keyParts(key).isEmpty())
        return;  // the hive itself is never deleted
    inTransaction([&] {
        const std::optional<qint64> id = findKey(hive, key);
        if (!id)
            return true;
        Statement children(db_, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
        children.bind(1, *id);
        if (children.nextRow())
            return true;
        Statement values(db_, "DELETE FROM vals WHERE key = ?");
        Statement self(db_, "DELETE FROM keys WHERE id = ?");
        values.bind(1, *id);
        self.bind(1, *id);
        return values.run() && self.run();
    });
}

void SettingsDatabase::createKey(Hive hive, const QString& key) {
    inTransaction([&] { return ensureKey(hive, key) >= 0; });
}

std::vector<SettingsDatabase::Entry> SettingsDatabase::entries(Hive hive) const {
    std::vector<Entry> found;
    Statement list(db_,
                   "SELECT keys.path, vals.name, vals.type, vals.data FROM vals "
                   "JOIN keys ON keys.id = vals.key WHERE keys.hive = ? ORDER BY keys.id, vals.name");
    list.bind(1, qint64(hive));
    while (list.nextRow())
        found.push_back({list.text(0), list.text(1), RawValue{storedType(list.integer(2)), list.blob(3)}});
    return found;
}
