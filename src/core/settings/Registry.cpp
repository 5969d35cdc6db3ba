#include "core/settings/Registry.h"

#include "core/files/AppPaths.h"
#include "core/files/MakeFolderPath.h"
#include "core/settings/SettingsDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

namespace {

const QString kUserFile = QStringLiteral("settings.sqlite");
const QString kMachineFile = QStringLiteral("machine.sqlite");

SettingsDatabase openForReading(Hive hive) {
    return SettingsDatabase(SettingsStore::DatabaseFile(hive), SettingsDatabase::Access::ReadOnly);
}

enum class StoreCreation { Create, ExistingOnly };

// Runs a change on the per-user store. The machine store belongs to the
// installation: changes to it are lost, as a write without the right to
// write would be. Deletions never create the store.
template <typename Change>
void change(Hive hive, StoreCreation creation, Change&& apply) {
    if (hive != HKEY_CURRENT_USER)
        return;
    const QString file = SettingsStore::DatabaseFile(hive);
    if (creation == StoreCreation::ExistingOnly && !QFileInfo::exists(file))
        return;
    if (!MakeFolderPath(AppPaths::userDataDir()))
        return;
    SettingsDatabase db(file, SettingsDatabase::Access::ReadWrite);
    apply(db);
}

}  // namespace

namespace SettingsStore {

QString DatabaseFile(Hive hive) {
    if (hive == HKEY_LOCAL_MACHINE)
        return QDir(AppPaths::installDataDir()).filePath(kMachineFile);
    return QDir(AppPaths::userDataDir()).filePath(kUserFile);
}

std::optional<RawValue> ReadRaw(Hive hive, const QString& key, const QString& name) {
    return openForReading(hive).readValue(hive, key, name);
}

bool KeyExists(Hive hive, const QString& key) {
    return openForReading(hive).keyExists(hive, key);
}

void WriteRaw(Hive hive, const QString& key, const QString& name, const RawValue& value) {
    change(hive, StoreCreation::Create, [&](SettingsDatabase& db) { db.writeValue(hive, key, name, value); });
}

std::optional<QString> ReadText(Hive hive, const QString& key, const QString& name) {
    const std::optional<RawValue> raw = ReadRaw(hive, key, name);
    if (!raw || raw->type != REG_SZ)
        return std::nullopt;
    const qsizetype nul = raw->bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? raw->bytes : raw->bytes.left(nul));
}

RawValue TextValue(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    return RawValue{REG_SZ, bytes};
}

void WriteText(Hive hive, const QString& key, const QString& name, const QString& text) {
    WriteRaw(hive, key, name, TextValue(text));
}

int32_t ReadNumber(Hive hive, const QString& key, const QString& name) {
    const std::optional<RawValue> raw = ReadRaw(hive, key, name);
    if (!raw || raw->type != REG_DWORD || raw->bytes.size() != sizeof(int32_t))
        return 0;
    return qFromLittleEndian<int32_t>(raw->bytes.constData());
}

void WriteNumber(Hive hive, const QString& key, const QString& name, int32_t number) {
    QByteArray bytes(sizeof(int32_t), '\0');
    qToLittleEndian<int32_t>(number, bytes.data());
    WriteRaw(hive, key, name, RawValue{REG_DWORD, bytes});
}

void DeleteValue(Hive hive, const QString& key, const QString& name) {
    change(hive, StoreCreation::ExistingOnly, [&](SettingsDatabase& db) { db.deleteValue(hive, key, name); });
}

void DeleteKey(Hive hive, const QString& key) {
    change(hive, StoreCreation::ExistingOnly, [&](SettingsDatabase& db) { db.deleteKey(hive, key); });
}

void CreateKey(Hive hive, const QString& key) {
    change(hive, StoreCreation::Create, [&](SettingsDatabase& db) { db.createKey(hive, key); });
}

}  // namespace SettingsStore
