#include "cli/TagCommands.h"

#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "core/tags/Id3v1.h"
#include "core/tags/MpegHeader.h"

#include <QString>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The tag fields a command line sets; a field not given stays as it is.
struct TagEdits {
    std::vector<std::pair<QString Id3v1::Tag::*, QString>> texts;
    std::optional<int> genre;
    QString error;  // a genre that names none
    bool isEmpty() const { return texts.empty() && !genre; }
    void applyTo(Id3v1::Tag& tag) const {
        for (const auto& [field, text] : texts)
            tag.*field = text;
        if (genre)
            tag.genre = *genre;
    }
};

const std::vector<std::pair<QString, QString Id3v1::Tag::*>> kTextOptions = {
    {QStringLiteral("title"), &Id3v1::Tag::title},    {QStringLiteral("artist"), &Id3v1::Tag::artist},
    {QStringLiteral("album"), &Id3v1::Tag::album},    {QStringLiteral("year"), &Id3v1::Tag::year},
    {QStringLiteral("comment"), &Id3v1::Tag::comment}};
const QString kGenre = QStringLiteral("genre");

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

int fail(const QString& message) { return failWith(Failure, message); }

// Says which characters the tag could not hold.
void noteUnwritable(const Id3v1::Tag& tag) {
    const QString unwritable = Id3v1::unwritableCharacters(tag);
    if (!unwritable.isEmpty())
        printLine(stderr, QStringLiteral("sonvale-cli: note: the ID3 tag cannot hold \"%1\"; written as \"?\"").arg(unwritable));
}

int usage(const QString& message) { return failWith(UsageError, message); }

// A genre given as a number 0 to 255 or as a name from the list.
bool parseGenre(const QString& text, int& genre) {
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    genre = isNumber ? number : Id3v1::genreNumber(text);
    return isNumber ? genre >= 0 && genre <= 255 : genre >= 0;
}

// The fields the options set; a genre that is neither a number from 0 to
// 255 nor a genre's name leaves `error` set.
TagEdits readEdits(const CommandLine& commandLine) {
    TagEdits edits;
    for (const auto& [option, field] : kTextOptions)
        if (commandLine.isSet(option))
            edits.texts.emplace_back(field, commandLine.value(option));
    if (commandLine.isSet(kGenre)) {
        int genre = Id3v1::NoGenre;
        if (parseGenre(commandLine.value(kGenre), genre))
            edits.genre = genre;
        else
            edits.error = QStringLiteral("unknown genre \"%1\"").arg(commandLine.value(kGenre));
    }
    return edits;
}

int showTag(const QString& path, const TagEdits&) {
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

// Reads the tag, applies the edits and saves it.
int setTag(const QString& path, const TagEdits& edits) {
    const Id3v1::ReadResult read = Id3v1::readFile(path);
    if (read.status == Id3v1::ReadResult::Status::Failed)
        return fail(read.error);
    if (read.status == Id3v1::ReadResult::Status::Untagged)
        return fail(QStringLiteral("%1 has no ID3v1 tag (use \"tag add\")").arg(path));
    Id3v1::Tag tag = read.tag;
    edits.applyTo(tag);
    QString error;
    if (!Id3v1::saveToFile(path, tag, error))
        return fail(error);
    noteUnwritable(tag);
    return Success;
}

// Appends the tag with its fields in one write: an interrupted add leaves the
// file without a tag or with the whole new one.
int addTag(const QString& path, const TagEdits& edits) {
    QString error;
    if (edits.isEmpty())
        return Id3v1::addToFile(path, error) ? Success : fail(error);
    Id3v1::Tag tag;
    edits.applyTo(tag);
    if (!Id3v1::addToFile(path, tag, error))
        return fail(error);
    noteUnwritable(tag);
    return Success;
}

int removeTag(const QString& path, const TagEdits&) {
    QString error;
    if (!Id3v1::removeFromFile(path, error))
        return fail(error);
    return Success;
}

struct TagAction {
    std::function<int(const QString& path, const TagEdits& edits)> run;
    bool takesEdits;
};

}  // namespace

namespace TagCommands {

int mpeginfo(const QStringList& args) {
    CommandLine commandLine(QStringLiteral("mpeginfo"), QStringLiteral("FILE..."),
                            QStringLiteral("Shows the MPEG header facts of MP3 files."));
    int exitCode = Success;
    if (!commandLine.parse(args, &exitCode))
        return exitCode;
    const QStringList files = commandLine.operands();
    if (files.isEmpty())
        return usage(QStringLiteral("usage: mpeginfo FILE..."));
    int result = Success;
    for (const QString& path : files) {
        MpegInfo info;
        try {
            if (!ReadMpegInfo(path, info)) {
                printLine(stderr, QStringLiteral("%1: %2").arg(path, QString::fromLatin1(NotMp3Message)));
                result = Failure;
            }
            printMpegInfo(path, info);
        } catch (const MpegInfoError& error) {
            result = fail(QString::fromStdString(error.what()));  // it names the file
        }
    }
    return result;
}

int tag(const QStringList& args) {
    CommandLine commandLine(QStringLiteral("tag"), QStringLiteral("show|set|add|remove FILE..."),
                            QStringLiteral("Shows, sets, adds or removes the ID3v1 tag of MP3 files."));
    for (const auto& [option, field] : kTextOptions)
        commandLine.addValueOption(option, option.toUpper(), QStringLiteral("The tag's %1.").arg(option));
    commandLine.addValueOption(kGenre, QStringLiteral("N|NAME"), QStringLiteral("The genre, by number or name."));
    int exitCode = Success;
    if (!commandLine.parse(args, &exitCode))
        return exitCode;
    const std::map<QString, TagAction> actions = {{QStringLiteral("show"), {showTag, false}},
                                                  {QStringLiteral("set"), {setTag, true}},
                                                  {QStringLiteral("add"), {addTag, true}},
                                                  {QStringLiteral("remove"), {removeTag, false}}};
    const QStringList operands = commandLine.operands();
    const auto action = operands.size() >= 2 ? actions.find(operands[0]) : actions.end();
    if (action == actions.end())
        return usage(QStringLiteral("usage: tag show|set|add|remove FILE... [--title T] [--artist A] "
                                    "[--album B] [--year Y] [--comment C] [--genre N|NAME]"));
    // Wrong options end the command before any file is touched.
    const TagEdits edits = readEdits(commandLine);
    if (!action->second.takesEdits && (!edits.isEmpty() || !edits.error.isEmpty()))
        return usage(QStringLiteral("tag %1 takes no options").arg(action->first));
    if (!edits.error.isEmpty())
        return usage(edits.error);
    // Each file on its own: a failure is reported and the next file is done.
    const QStringList files = operands.mid(1);
    int result = Success;
    for (const QString& path : files) {
        if (files.size() > 1 && action->first == QLatin1String("show"))
            printLine(stdout, QStringLiteral("File: %1").arg(path));
        if (action->second.run(path, edits) != Success)
            result = Failure;
    }
    return result;
}

}  // namespace TagCommands
