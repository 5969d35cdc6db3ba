#pragma once
#include "core/settings/Registry.h"

#include <QString>
#include <optional>
#include <vector>

struct sqlite3;

// One settings database file (SQLite): keys by hive and path with their
// parent, values by key and name with their type and bytes. Names and paths
// are matched without regard to case; the spelling first written is kept.
// Every change runs in one transaction, so a crash leaves the old or the new
// content.
class SettingsDatabase {
public:
    enum class Access { ReadOnly, ReadWrite };

    // ReadWrite creates the file when absent (not its folder); ReadOnly opens
    // an existing file only, to read it (a change a killed writer left
    // half-done is rolled back first). A database that cannot be opened reads
    // as empty and ignores writes.
    SettingsDatabase(const QString& file, Access access);
    ~SettingsDatabase();
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    bool isOpen() const { return db_ != nullptr; }

    std::optional<RawValue> readValue(Hive hive, const QString& key, const QString& name) const;
    bool keyExists(Hive hive, const QString& key) const;

    void writeValue(Hive hive, const QString& key, const QString& name, const RawValue& value);
    void deleteValue(Hive hive, const QString& key, const QString& name);
    void deleteKey(Hive hive, const QString& key);
    void createKey(Hive hive, const QString& key);

    struct Entry {
        QString key;
        QString name;
        RawValue value;
    };
    // Every value of a hive, with the key path as first written.
    std::vector<Entry> entries(Hive hive) const;

private:
    std::optional<qint64> findKey(Hive hive, const QString& key) const;
    qint64 ensureKey(Hive hive, const QString& key);
    bool createSchema();
    template <typename Change>
    void inTransaction(Change&& change);

    sqlite3* db_ = nullptr;
};
