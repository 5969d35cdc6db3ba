#include "cli/CddbCommand.h"

#include "cli/CommandLine.h"
#include "cli/DiscCommands.h"
#include "cli/Output.h"
#include "core/cddb/CddbTexts.h"
#include "core/cddb/CddbTitleStore.h"
#include "core/cddb/DezezEVE.h"
#include "core/disc/CdioEngine.h"
#include "core/disc/DiscTracks.h"
#include "core/disc/TitleCache.h"

#include <QDir>
#include <cstdio>
#include <optional>

namespace {

const QString kLookup = QStringLiteral("lookup");
const QString kGenres = QStringLiteral("genres");
const QString kSites = QStringLiteral("sites");
const QString kSubmit = QStringLiteral("submit");

const char* const kOverview =
    "sonvale-cli cddb lookup [IMAGE | --drive N] [--match K] [SERVER OPTIONS]\n"
    "sonvale-cli cddb genres [SERVER OPTIONS]\n"
    "sonvale-cli cddb sites [SERVER OPTIONS]\n"
    "sonvale-cli cddb submit [IMAGE | --drive N] --genre CATEGORY [--artist A] [--title T] [--year Y]\n"
    "    [--extended-genre G] [--extended-info TEXT] [--track N=TITLE]... [--test] [SERVER OPTIONS]\n"
    "SERVER OPTIONS: [--server HOST] [--port N] [--email ADDRESS] [--timeout SECONDS]\n"
    "(without them the stored CDDB settings apply)\n"
    "\"sonvale-cli cddb COMMAND --help\" shows a command's options.\n";

bool needsDisc(const QString& command) { return command == kLookup || command == kSubmit; }

// The window's texts end their lines in CR LF; a terminal's in LF.
void printText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ::printText(stdout, out);  // a server's texts may hold control characters
}

void addOptions(CommandLine& commandLine, const QString& command) {
    commandLine.addValueOption("server", "HOST", "The CDDB server (default: the CDDB settings' server).");
    commandLine.addValueOption("port", "N",
                               "The server's port: 8880 and 888 speak CDDBP, any other HTTP (default: the CDDB "
                               "settings' port).");
    commandLine.addValueOption("email", "ADDRESS",
                               "Your e-mail address, sent in the hello (default: the stored one; without one "
                               "nothing is sent).");
    commandLine.addValueOption("timeout", "SECONDS", "Seconds to wait for the server (default 10).");
    if (needsDisc(command))
        DiscCommands::addDiscChoice(commandLine);
    if (command == kLookup)
        commandLine.addValueOption("match", "K", "Saves the titles of match K to the title cache.");
    if (command == kSubmit) {
        commandLine.addValueOption("genre", "CATEGORY", "The CDDB genre the disc is filed under.");
        commandLine.addValueOption("artist", "TEXT", "The disc's artist.");
        commandLine.addValueOption("title", "TEXT", "The disc's title.");
        commandLine.addValueOption("year", "TEXT", "The disc's year.");
        commandLine.addValueOption("extended-genre", "TEXT", "A genre of your own words.");
        commandLine.addValueOption("extended-info", "TEXT", "More about the disc.");
        commandLine.addValueOption("track", "N=TITLE", "The title of track N (repeatable; default the cached title).");
        commandLine.addFlagOption("test", "Asks the server to check the record only.");
    }
}

// The stored settings, with the options given in their place.
DezezEVE::SettingsSource settingsSource(const CommandLine& commandLine) {
    const auto given = [&commandLine](const char* name) {
        return commandLine.isSet(name) ? std::optional<QString>(commandLine.value(name)) : std::nullopt;
    };
    return [server = given("server"), port = given("port"), email = given("email")] {
        CddbServerSettings settings = StoredCddbServerSettings();
        settings.server = server.value_or(settings.server);
        settings.port = port.value_or(settings.port);
        settings.email = email.value_or(settings.email);
        return settings;
    };
}

// What the command works with: the component, and for the disc commands the
// engine with the chosen disc selected and its tracks with their cached
// titles.
struct Session {
    CdioEngine engine;
    DiscTracks tracks;
    std::optional<DezezEVE> cddb;
    DezezEVE::SettingsSource settings;

    int fail(const QString& description) const {
        QString text = description;
        if (settings().email.trimmed().isEmpty())
            text += QStringLiteral(" Give yours with --email ADDRESS.");
        return failWith(Failure, text);
    }
};

int openSession(Session& session, const CommandLine& commandLine, bool withDisc) {
    QStringList operands = commandLine.operands();
    session.settings = settingsSource(commandLine);
    session.cddb.emplace(session.engine, session.settings);
    if (commandLine.isSet("timeout")) {
        bool ok = false;
        const double seconds = commandLine.value("timeout").toDouble(&ok);
        if (!ok || seconds <= 0 || seconds > 600)
            return failWith(UsageError, QStringLiteral("bad timeout \"%1\"").arg(commandLine.value("timeout")));
        session.cddb->setTimeout(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
    }
    if (withDisc) {
        QString error;
        if (const int code = DiscCommands::selectDisc(session.engine, commandLine, operands, &error))
            return failWith(code, error);
        session.tracks.read(session.engine);
        session.tracks.readTitleCache(session.engine.DiscId());
    }
    if (!operands.isEmpty())
        return failWith(UsageError, QStringLiteral("unexpected argument \"%1\"").arg(operands.first()));
    return Success;
}

// Writes the titles and album data of an import, as the window does.
int saveImport(Session& session, const CddbDisc& disc) {
    QDir().mkpath(TitleCacheFolder());
    const QString discId = session.engine.DiscId();
    QString error;
    if (!SaveImportedTitles(discId, session.tracks, AlbumDataOf(disc), &error))
        return failWith(Failure, error);
    printText(QStringLiteral("Saved the titles to %1\n").arg(TitleCacheFile(discId)));
    return Success;
}

int lookup(Session& session, const CommandLine& commandLine) {
    int chosen = 0;
    if (commandLine.isSet("match")) {
        bool ok = false;
        chosen = commandLine.value("match").toInt(&ok);
        if (!ok || chosen < 1)
            return failWith(UsageError, QStringLiteral("bad match number \"%1\"").arg(commandLine.value("match")));
    }
    if (!session.cddb->QueryLoadedDisc(1))
        return session.fail(session.cddb->ErrorDescription());
    const QList<CddbDisc>& matches = session.cddb->DiscMatches();
    if (matches.isEmpty())
        return failWith(Failure, CddbText::NoMatch(session.engine.DiscId()));
    if (chosen > matches.size())
        return failWith(Failure,
                        QStringLiteral("there is no match %1: the server found %2").arg(chosen).arg(matches.size()));

    for (int k = 0; k < matches.size(); ++k) {
        QStringList rows = session.tracks.titles();
        printText(QStringLiteral("Match %1 of %2: ").arg(k + 1).arg(matches.size()) +
                  CddbText::MatchEntry(matches[k]) + QStringLiteral("\n") + ImportMatch(matches[k], rows).text +
                  QStringLiteral("\n"));
    }
    if (chosen == 0)
        return Success;
    const CddbDisc& match = matches[chosen - 1];
    if (!ImportMatch(match, session.tracks).complete)
        return failWith(Failure, QStringLiteral("match %1 has %2 tracks, more than the disc's %3: its titles were "
                                                "not saved")
                                     .arg(chosen)
                                     .arg(match.Tracks.size())
                                     .arg(session.tracks.count()));
    return saveImport(session, match);
}

int listGenres(Session& session) {
    const auto genres = session.cddb->GenreNames();
    if (!genres)
        return session.fail(session.cddb->ErrorDescription());
    printText(CddbText::GenreList(*genres));
    return Success;
}

int listSites(Session& session) {
    const auto sites = session.cddb->SiteList();
    if (!sites)
        return session.fail(session.cddb->ErrorDescription());
    printText(CddbText::SiteList(*sites));
    return Success;
}

int submit(Session& session, const CommandLine& commandLine) {
    DiscTracks& tracks = session.tracks;
    for (const QString& given : commandLine.values("track")) {
        bool ok = false;
        const int track = given.section(QLatin1Char('='), 0, 0).toInt(&ok);
        if (!ok || !given.contains(QLatin1Char('=')) || !tracks.contains(track))
            return failWith(UsageError,
                            QStringLiteral("bad --track \"%1\" (N=TITLE, N from 1 to %2)").arg(given).arg(tracks.count()));
        tracks.setTitle(track, given.section(QLatin1Char('='), 1));
    }
    if (const int untitled = FirstUntitledRow(tracks.titles()))
        return failWith(Failure, CddbText::DefaultTitleError(untitled));

    DezezEVE& cddb = *session.cddb;
    if (!cddb.QueryLoadedDisc(2))
        return session.fail(cddb.ErrorDescription());
    const SubmissionFields fields{commandLine.value("artist"),         commandLine.value("title"),
                                  commandLine.value("year"),           commandLine.value("genre"),
                                  commandLine.value("extended-genre"), commandLine.value("extended-info")};
    QString error;
    auto record = SubmissionRecord(cddb.DiscMatches().first(), tracks.titles(), fields, &error);
    if (!record)
        return failWith(Failure, error);
    CddbDisc& disc = *record;
    if (commandLine.isSet("test"))
        disc.SubmitOption = 0;
    cddb.SetSubmitter(session.settings().email);

    // As in the window, the record just filled is shown and its titles are
    // saved before it is sent.
    printText(ImportMatch(disc, tracks).text);
    if (const int code = saveImport(session, disc))
        return code;
    if (!cddb.SubmitDisc(disc, 1))
        return session.fail(cddb.ErrorDescription());
    printText(CddbText::SubmitDone + QStringLiteral("\n"));
    return Success;
}

}  // namespace

namespace CddbCommand {

int cddb(const QStringList& args) {
    const QString command = args.value(0);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(kOverview, stdout);
        return Success;
    }
    if (!needsDisc(command) && command != kGenres && command != kSites)
        return failWith(UsageError, command.isEmpty()
                                        ? QStringLiteral("cddb needs a command: lookup, genres, sites or submit")
                                        : QStringLiteral("unknown cddb command \"%1\"").arg(command));

    CommandLine commandLine(QStringLiteral("cddb ") + command, needsDisc(command) ? QStringLiteral("[IMAGE]") : QString(),
                            QStringLiteral("CDDB lookup, title import and submission."));
    addOptions(commandLine, command);
    int exitCode = Success;
    if (!commandLine.parse(args.mid(1), &exitCode))
        return exitCode;
    Session session;
    if (const int code = openSession(session, commandLine, needsDisc(command)))
        return code;
    if (command == kLookup)
        return lookup(session, commandLine);
    if (command == kSubmit)
        return submit(session, commandLine);
    return command == kGenres ? listGenres(session) : listSites(session);
}

}  // namespace CddbCommand
