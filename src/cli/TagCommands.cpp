#include "cli/TagCommands.h"

#include "core/tags/MpegHeader.h"
#include "core/tags/Id3v1.h"

#include <QString>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr int Success = 0;
constexpr int Failure = 1;
constexpr int UsageError = 2;

void printLine(FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

void printMpegInfo(const QString& path, const MpegInfo& info) {
    const std::vector<std::pair<const char*, const QString*>> fields = {
        {"Bitrate", &info.Bitrate},       {"Channels", &info.Channels},
        {"Copyright", &info.Copyright},   {"Crc", &info.Crc},
        {"EmphasisMode", &info.EmphasisMode}, {"SampleRate", &info.SampleRate},
        {"Layer", &info.Layer},           {"Length", &info.Length},
        {"MpegVersion", &info.MpegVersion}, {"Original", &info.Original},
        {"Size", &info.Size}};
    printLine(stdout, QStringLiteral("File: %1").arg(path));
    for (const auto& [name, text] : fields)
        printLine(stdout, QStringLiteral("%1: %2").arg(QString::fromLatin1(name), *text));
}

void printTag(const Id3v1::Tag& tag) {
    printLine(stdout, QStringLiteral("Title: ") + tag.title);
    printLine(stdout, QStringLiteral("Artist: ") + tag.artist);
    printLine(stdout, QStringLiteral("Album: ") + tag.album);
    printLine(stdout, QStringLiteral("Year: ") + tag.year);
    printLine(stdout, QStringLiteral("Comment: ") + tag.comment);
    const QString name = Id3v1::genreName(tag.genre);
    printLine(stdout, QStringLiteral("Genre: %1%2")
                          .arg(tag.genre)
                          .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name)));
}

int fail(const QString& message) {
    printLine(stderr, QStringLiteral("sonvale-cli: ") + message);
    return Failure;
}

int usage(const QString& message) {
    printLine(stderr, QStringLiteral("sonvale-cli: ") + message);
    return UsageError;
}

// A genre given as a number 0 to 255 or as a name from the list.
bool parseGenre(const QString& text, int& genre) {
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    genre = isNumber ? number : Id3v1::genreNumber(text);
    return isNumber ? genre >= 0 && genre <= 255 : genre >= 0;
}

// Applies the --field options to `tag`; false with `error` set on a bad option.
bool applyOptions(const QStringList& options, Id3v1::Tag& tag, QString& error) {
    const std::map<QString, QString Id3v1::Tag::*> textOptions = {
        {QStringLiteral("--title"), &Id3v1::Tag::title},
        {QStringLiteral("--artist"), &Id3v1::Tag::artist},
        {QStringLiteral("--album"), &Id3v1::Tag::album},
        {QStringLiteral("--year"), &Id3v1::Tag::year},
        {QStringLiteral("--comment"), &Id3v1::Tag::comment}};
    for (qsizetype i = 0; i < options.size(); i += 2) {
        const QString& option = options[i];
        if (i + 1 >= options.size()) {
            error = QStringLiteral("option %1 needs a value").arg(option);
            return false;
        }
        const QString& value = options[i + 1];
        if (const auto field = textOptions.find(option); field != textOptions.end()) {
            tag.*(field->second) = value;
        } else if (option == u"--genre") {
            if (!parseGenre(value, tag.genre)) {
                error = QStringLiteral("unknown genre \"%1\"").arg(value);
                return false;
            }
        } else {
            error = QStringLiteral("unknown option %1").arg(option);
            return false;
        }
    }
    return true;
}

int showTag(const QString& path) {
    const Id3v1::ReadResult read = Id3v1::readFile(path);
    switch (read.status) {
    case Id3v1::ReadResult::Status::Failed:
        return fail(read.error);
    case Id3v1::ReadResult::Status::Untagged:
        printLine(stdout, QStringLiteral("This MP3 doesn't contain ID3 Tag"));
        return Success;
    case Id3v1::ReadResult::Status::Tagged:
        printTag(read.tag);
        return Success;
    }
    return Failure;
}

// Reads the tag, applies the options and saves it.
int setTag(const QString& path, const QStringList& options) {
    const Id3v1::ReadResult read = Id3v1::readFile(path);
    if (read.status == Id3v1::ReadResult::Status::Failed)
        return fail(read.error);
    if (read.status == Id3v1::ReadResult::Status::Untagged)
        return fail(QStringLiteral("%1 has no ID3v1 tag (use \"tag add\")").arg(path));
    Id3v1::Tag tag = read.tag;
    QString error;
    if (!applyOptions(options, tag, error))
        return usage(error);
    if (!Id3v1::saveToFile(path, tag, error))
        return fail(error);
    return Success;
}

int addTag(const QString& path, const QStringList& options) {
    Id3v1::Tag check;
    QString error;
    if (!applyOptions(options, check, error))
        return usage(error);
    if (!Id3v1::addToFile(path, error))
        return fail(error);
    return options.isEmpty() ? Success : setTag(path, options);
}

int removeTag(const QString& path, const QStringList& options) {
    if (!options.isEmpty())
        return usage(QStringLiteral("tag remove takes no options"));
    QString error;
    if (!Id3v1::removeFromFile(path, error))
        return fail(error);
    return Success;
}

}  // namespace

int runMpegInfoCommand(const QStringList& args) {
    if (args.isEmpty())
        return usage(QStringLiteral("usage: mpeginfo FILE..."));
    int result = Success;
    for (const QString& path : args) {
        MpegInfo info;
        try {
            if (!ReadMpegInfo(path, info)) {
                printLine(stderr, QStringLiteral("%1: %2").arg(path, QString::fromLatin1(NotMp3Message)));
                result = Failure;
            }
            printMpegInfo(path, info);
        } catch (const MpegInfoError& error) {
            printLine(stderr, QStringLiteral("%1: %2").arg(path, QString::fromStdString(error.what())));
            result = Failure;
        }
    }
    return result;
}

int runTagCommand(const QStringList& args) {
    using Action = std::function<int(const QString& path, const QStringList& options)>;
    const std::map<QString, Action> actions = {
        {QStringLiteral("show"),
         [](const QString& path, const QStringList& options) {
             return options.isEmpty() ? showTag(path) : usage(QStringLiteral("tag show takes no options"));
         }},
        {QStringLiteral("set"), setTag},
        {QStringLiteral("add"), addTag},
        {QStringLiteral("remove"), removeTag}};
    const auto action = args.size() >= 2 ? actions.find(args[0]) : actions.end();
    if (action == actions.end())
        return usage(QStringLiteral("usage: tag show|set|add|remove FILE [--title T] [--artist A] "
                                    "[--album B] [--year Y] [--comment C] [--genre N|NAME]"));
    return action->second(args[1], args.mid(2));
}
