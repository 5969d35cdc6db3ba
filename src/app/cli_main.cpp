// sonvale-cli: the program's functions for scripts and headless use, built
// from the same library as the window.
#include "tags/TagCli.h"
#include "disc/DiscCli.h"
#include "extract/RipCli.h"
#include "cli/CddbCommand.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <map>

namespace {

using Command = std::function<int(const QStringList& args)>;

struct CommandEntry {
    Command run;
    const char* usage;
};

const std::map<QString, CommandEntry>& commands() {
    static const std::map<QString, CommandEntry> table = {
        {"mpeginfo", {runMpegInfoCommand, "mpeginfo FILE..."}},
        {"tag", {runTagCommand, "tag show|set|add|remove FILE [--title T] [--artist A] [--album B] "
                                "[--year Y] [--comment C] [--genre N|NAME]"}},
        {"drives", {DiscCli::drives, "drives                      list the CD drives and disc images"}},
        {"rip", {RipCli::rip, "rip [--drive N | IMAGE] [--format mp3|wav|ogg|wma] [--bitrate K] "
                              "[--tracks LIST] [--jitter 0|1|2] --out DIR"}},
        {"cddb", {runCddbCommand, "cddb lookup|genres|sites|submit ...  CDDB lookup, title import and submission"}},
        {"toc", {DiscCli::toc, "toc [--drive N | IMAGE]     the disc id and tracks of a drive or image"}},
    };
    return table;
}

void printUsage() {
    std::fprintf(stderr, "usage: sonvale-cli COMMAND [ARGS]\ncommands:\n");
    for (const auto& [name, entry] : commands())
        std::fprintf(stderr, "  %s\n", entry.usage);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        printUsage();
        return 2;
    }
    const QString name = args.takeFirst();
    const auto it = commands().find(name);
    if (it == commands().end()) {
        std::fprintf(stderr, "sonvale-cli: unknown command \"%s\"\n", qPrintable(name));
        printUsage();
        return 2;
    }
    return it->second.run(args);
}
