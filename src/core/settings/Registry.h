#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The program's settings: hives, keys (backslash-separated paths), typed
// values. Value names and key paths are not case-sensitive. No operation
// reports an error: a failed write is lost, a failed read yields missing.
//
// HKEY_CURRENT_USER lives in the per-user data folder and is written by the
// program. HKEY_LOCAL_MACHINE is the installation's store in the installed
// data folder; the program only reads it.
enum Hive { HKEY_CURRENT_USER = 1, HKEY_LOCAL_MACHINE = 2 };

// Value types, numbered as the registry numbers them. A store may hold any
// other number (a type this program does not write); REG_NONE stands for a
// number no type can have.
enum RegType : int32_t { REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4 };

// A stored value as it lies in the store: its type and its bytes.
struct RawValue {
    RegType type = REG_SZ;
    QByteArray bytes;
    bool operator==(const RawValue&) const = default;
};

// The program's own key, where every per-user setting lives.
inline const QString ProgramKey = QStringLiteral("Software\\Ambrel\\Sonvale");
// The installation's key in HKEY_LOCAL_MACHINE ("directory").
inline const QString InstallationKey = QStringLiteral("SOFTWARE\\AMBREL\\Sonvale and Vudazo");

namespace SettingsStore {

// The value's text when it is a REG_SZ (up to its first NUL, or whole when it
// has none); missing when the key or value is absent, of another type, or
// unreadable. Reading creates nothing.
std::optional<QString> ReadText(Hive hive, const QString& key, const QString& name);
// Sets a REG_SZ (with its terminating NUL), creating the key and every
// missing parent key, replacing an older value of any type.
void WriteText(Hive hive, const QString& key, const QString& name, const QString& text);
// The REG_DWORD value; 0 when absent, of another type or unreadable.
int32_t ReadNumber(Hive hive, const QString& key, const QString& name);
void WriteNumber(Hive hive, const QString& key, const QString& name, int32_t number);
void DeleteValue(Hive hive, const QString& key, const QString& name);
// Deletes a key and its values. Like the registry, a key that still has
// subkeys stays.
void DeleteKey(Hive hive, const QString& key);
void CreateKey(Hive hive, const QString& key);

// A REG_SZ holding the text and its terminating NUL, as WriteText stores it.
RawValue TextValue(const QString& text);

// The typed layer below the text and number operations.
std::optional<RawValue> ReadRaw(Hive hive, const QString& key, const QString& name);
void WriteRaw(Hive hive, const QString& key, const QString& name, const RawValue& value);
bool KeyExists(Hive hive, const QString& key);

// The database file that holds a hive.
QString DatabaseFile(Hive hive);

}  // namespace SettingsStore
