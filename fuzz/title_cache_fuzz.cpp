// Bytes as a title cache file: what the reader makes of them must survive a
// write by the program and a second read unchanged.
#include "core/disc/TitleCache.h"
#include "fuzz_scratch.h"

#include <cstddef>
#include <cstdint>

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

QStringList defaultRows() {
    QStringList rows;
    for (int row = 1; row <= 8; ++row)
        rows << QStringLiteral("Track %1").arg(row);
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = FuzzScratch::write(QStringLiteral("0a0b0c03.db"), FuzzScratch::bytesOf(data, size));
    QStringList titles = defaultRows();
    require(ReadTitleCacheFile(path, titles));
    require(titles.size() == defaultRows().size());
    for (const QString& title : titles)
        require(!title.isEmpty() && !title.contains(QLatin1String("\r\n")));

    require(WriteTitleCacheFile(path, titles));
    QStringList again = defaultRows();
    require(ReadTitleCacheFile(path, again));
    require(again == titles);
    return 0;
}
