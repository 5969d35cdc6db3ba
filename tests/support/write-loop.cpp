// A writer that never stops, for the tests that kill it (SIGKILL) in the
// middle of a write: it writes version 0, 1, 0, 1 ... of one thing and says
// "ready" on its standard output once the first write is complete.
//   write-loop titles FILE               the title cache file FILE
//   write-loop setting USERDIR NAME      the setting NAME in USERDIR's store
//   write-loop tag FILE                  the ID3v1 tag of the MP3 file FILE
#include "KilledWrites.h"
#include "core/disc/TitleCache.h"
#include "core/files/AppPaths.h"
#include "core/settings/Registry.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>

namespace {

std::function<bool(int)> writerFor(const QStringList& args) {
    if (args.size() == 2 && args[0] == "titles")
        return [path = args[1]](int version) { return WriteTitleCacheFile(path, KilledWrites::titles(version)); };
    if (args.size() == 3 && args[0] == "setting") {
        AppPaths::setUserDataDir(args[1]);
        return [name = args[2]](int version) {
            SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, name, KilledWrites::settingText(version));
            return true;
        };
    }
    if (args.size() == 2 && args[0] == "tag")
        return [path = args[1]](int version) {
            QString error;
            return Id3v1::saveToFile(path, KilledWrites::tag(version), error);
        };
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::function<bool(int)> write = writerFor(app.arguments().mid(1));
    if (!write) {
        std::fputs("usage: write-loop titles FILE | setting USERDIR NAME | tag FILE\n", stderr);
        return 2;
    }
    for (long round = 0;; ++round) {
        if (!write(int(round % 2)))
            return 1;
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
