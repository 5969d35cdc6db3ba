// Bytes as a value of the settings store, as another program (or a damaged
// file) may have left it: the first byte picks how SQLite holds the data
// (blob, text, integer, real), the next eight are the type column (any
// 64-bit number, little-endian), the rest the data. The store's reads and
// the program's decodings of the value must take whatever is there.
#include "core/files/AppPaths.h"
#include "core/settings/Registry.h"
#include "core/skin/SkinSettings.h"
#include "fuzz_scratch.h"

#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <sqlite3.h>

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

const QString kName = QStringLiteral("Value");

// A store holding the one value the inputs replace, and a connection of our
// own to replace it with.
sqlite3* storeWithOneValue() {
    AppPaths::setUserDataDir(FuzzScratch::folder().path());
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, kName, QStringLiteral("seed"));
    sqlite3* db = nullptr;
    const QByteArray file = SettingsStore::DatabaseFile(HKEY_CURRENT_USER).toLocal8Bit();
    require(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    return db;
}

void replaceValue(sqlite3* db, int storage, qint64 type, const QByteArray& data) {
    sqlite3_stmt* update = nullptr;
    require(sqlite3_prepare_v2(db, "UPDATE vals SET type = ?, data = ?", -1, &update, nullptr) == SQLITE_OK);
    sqlite3_bind_int64(update, 1, type);
    switch (storage % 4) {
    case 0: sqlite3_bind_blob(update, 2, data.constData(), int(data.size()), SQLITE_TRANSIENT); break;
    case 1: sqlite3_bind_text(update, 2, data.constData(), int(data.size()), SQLITE_TRANSIENT); break;
    case 2: sqlite3_bind_int64(update, 2, data.toLongLong()); break;
    default: sqlite3_bind_double(update, 2, data.toDouble()); break;
    }
    require(sqlite3_step(update) == SQLITE_DONE);
    sqlite3_finalize(update);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sqlite3* const db = storeWithOneValue();
    if (size < 9)
        return 0;
    const qint64 type = qFromLittleEndian<qint64>(data + 1);
    replaceValue(db, data[0], type, FuzzScratch::bytesOf(data + 9, size - 9));

    const std::optional<RawValue> raw = SettingsStore::ReadRaw(HKEY_CURRENT_USER, ProgramKey, kName.toLower());
    require(raw.has_value());
    const std::optional<QString> text = SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, kName);
    require(text.has_value() == (type == REG_SZ) && raw->type == (type == REG_SZ ? REG_SZ : raw->type));
    if (text)
        require(!text->contains(QChar(0)) && text->size() <= raw->bytes.size());
    const int32_t number = SettingsStore::ReadNumber(HKEY_CURRENT_USER, ProgramKey, kName);
    if (type != REG_DWORD || raw->bytes.size() != 4)
        require(number == 0);
    (void)SkinSettings::HueOfText(text);
    return 0;
}
