// sonvale-cli: the program's functions for scripts and headless use, on the
// same core as the window.
#include "cli/CddbCommand.h"
#include "cli/CommandLine.h"
#include "cli/ConvertCommand.h"
#include "cli/DiscCommands.h"
#include "cli/RipCommand.h"
#include "cli/Output.h"
#include "cli/TagCommands.h"
#include "core/files/FileNames.h"
#include "core/Version.h"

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
        {"drives", {DiscCommands::drives, "drives                      the CD drives and disc images"}},
        {"toc", {DiscCommands::toc, "toc [--drive N | IMAGE]     the disc id and tracks of a drive or image"}},
        {"rip", {RipCommand::rip, "rip [--drive N | IMAGE] [--format mp3|wav|ogg|wma] [--bitrate K]\n"
                                  "      [--quality studio|normal] [--channels C] [--rate HZ]\n"
                                  "      [--tracks LIST] [--jitter 0|1|2] --out DIR"}},
        {"cddb", {CddbCommand::cddb, "cddb lookup|genres|sites|submit ...  CDDB lookups, title import, submissions"}},
        {"convert", {ConvertCommand::convert,
                     "convert --format NAME|POS [--frequency HZ] [--channels 1|2] [--bits N]\n"
                     "      [--profile N] [--sample FILE] [--delete-source] [--jobs N] --out DIR FILE..."}},
        {"mpeginfo", {TagCommands::mpeginfo, "mpeginfo FILE...            the MPEG header facts of MP3 files"}},
        {"tag", {TagCommands::tag, "tag show|set|add|remove FILE... [--title T] [--artist A] [--album B]\n"
                                   "      [--year Y] [--comment C] [--genre N|NAME]"}},
    };
    return table;
}

QString commandList() {
    QString list = QStringLiteral("Sonvale's functions from the command line.\n\nCommands:\n");
    for (const auto& [name, entry] : commands())
        list += QStringLiteral("  ") + QString::fromLatin1(entry.usage) + QLatin1Char('\n');
    list += QStringLiteral("\n\"sonvale-cli COMMAND --help\" shows a command's options.");
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonvale-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SONVALE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(commandList());
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run."),
                                 QStringLiteral("COMMAND [ARGS]"));
    // Everything after the command is the command's own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // The arguments as the system gives them: a file name that is not UTF-8
    // keeps its bytes.
    if (!parser.parse(QStringList{QCoreApplication::applicationFilePath()} + argumentsFromBytes(argc, argv)))
        return failWith(UsageError, parser.errorText());
    if (parser.isSet(version)) {
        std::printf("sonvale-cli %s\n", SONVALE_VERSION);
        return Success;
    }
    if (parser.isSet(help)) {
        printText(stdout, parser.helpText());
        return Success;
    }
    QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        printText(stderr, parser.helpText());
        return UsageError;
    }
    const QString name = args.takeFirst();
    const auto command = commands().find(name);
    if (command == commands().end())
        return failWith(UsageError, QStringLiteral("unknown command \"%1\" (see sonvale-cli --help)").arg(name));
    return command->second.run(args);
}
