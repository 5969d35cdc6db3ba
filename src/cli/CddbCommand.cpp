#include "cli/CddbCommand.h"

#include "core/cddb/CddbTitleStore.h"
#include "core/cddb/CddbTexts.h"
#include "core/cddb/DezezEVE.h"
#include "disc/CdioEngine.h"
#include "disc/DiscCli.h"
#include "disc/TitleCache.h"

#include <QCommandLineParser>
#include <QDir>
#include <cstdio>

namespace {

const char* const kUsage =
    "usage: sonvale-cli cddb lookup [IMAGE | --drive N] [--match K] [SERVER OPTIONS]\n"
    "       sonvale-cli cddb genres [SERVER OPTIONS]\n"
    "       sonvale-cli cddb sites [SERVER OPTIONS]\n"
    "       sonvale-cli cddb submit [IMAGE | --drive N] --genre CATEGORY [--artist A] [--title T] [--year Y]\n"
    "                   [--extended-genre G] [--extended-info TEXT] [--track N=TITLE]... [--test] [SERVER OPTIONS]\n"
    "server options: [--server HOST] [--port N] [--email ADDRESS] [--timeout SECONDS]\n"
    "(without them the stored CDDB settings apply)\n";

int usage(const QString& problem = {}) {
    if (!problem.isEmpty())
        std::fprintf(stderr, "sonvale-cli: %s\n", qPrintable(problem));
    std::fputs(kUsage, stderr);
    return 2;
}

// The window's texts end their lines in CR LF; a terminal's in LF.
void printText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fputs(out.toLocal8Bit().constData(), stdout);
}

void addOptions(QCommandLineParser& parser, const QString& command) {
    parser.addOptions({
        {QStringLiteral("server"), QStringLiteral("CDDB server host"), QStringLiteral("HOST")},
        {QStringLiteral("port"), QStringLiteral("port (8880 and 888: CDDBP, others HTTP)"), QStringLiteral("N")},
        {QStringLiteral("email"), QStringLiteral("your e-mail address, sent in the hello"), QStringLiteral("ADDRESS")},
        {QStringLiteral("timeout"), QStringLiteral("seconds to wait for the server"), QStringLiteral("SECONDS")},
    });
    if (command == QLatin1String("lookup") || command == QLatin1String("submit"))
        parser.addOption({QStringLiteral("drive"), QStringLiteral("drive number"), QStringLiteral("N")});
    if (command == QLatin1String("lookup"))
        parser.addOption({QStringLiteral("match"), QStringLiteral("match to import"), QStringLiteral("K")});
    if (command == QLatin1String("submit")) {
        for (const char* name : {"genre", "artist", "title", "year", "extended-genre", "extended-info"})
            parser.addOption({QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("TEXT")});
        parser.addOption({QStringLiteral("track"), QStringLiteral("title of track N"), QStringLiteral("N=TITLE")});
        parser.addOption({QStringLiteral("test"), QStringLiteral("ask the server to check the record only")});
    }
}

// The stored settings, with the options given in their place.
DezezEVE::SettingsSource settingsSource(const QCommandLineParser& parser) {
    const auto given = [&parser](const char* name) {
        const QString option = QString::fromLatin1(name);
        return parser.isSet(option) ? std::optional<QString>(parser.value(option)) : std::nullopt;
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
// engine with the chosen disc selected.
struct Session {
    CdioEngine engine;
    std::optional<DezezEVE> cddb;
    DezezEVE::SettingsSource settings;

    int fail(const QString& description) const {
        QString text = description;
        if (settings().email.trimmed().isEmpty())
            text += QStringLiteral(" Give yours with --email ADDRESS.");
        return DiscCli::failWith(1, text);
    }
};

int openSession(Session& session, const QCommandLineParser& parser, bool needsDisc) {
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > (needsDisc ? 1 : 0))
        return usage(QStringLiteral("unexpected argument \"%1\"").arg(positional.last()));
    session.settings = settingsSource(parser);
    session.cddb.emplace(session.engine, session.settings);
    if (parser.isSet(QStringLiteral("timeout"))) {
        bool ok = false;
        const double seconds = parser.value(QStringLiteral("timeout")).toDouble(&ok);
        if (!ok || seconds <= 0 || seconds > 600)
            return usage(QStringLiteral("bad timeout \"%1\"").arg(parser.value(QStringLiteral("timeout"))));
        session.cddb->setTimeout(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
    }
    if (!needsDisc)
        return 0;
    QStringList disc = positional;
    if (parser.isSet(QStringLiteral("drive")))
        disc << QStringLiteral("--drive") << parser.value(QStringLiteral("drive"));
    QString error;
    if (const int code = DiscCli::selectDisc(session.engine, disc, &error))
        return DiscCli::failWith(code, error);
    return 0;
}

// Writes the titles and album data of an import, as the window does.
int saveImport(Session& session, const QStringList& titles, const CddbDisc& disc) {
    QDir().mkpath(TitleCacheFolder());
    const QString discId = session.engine.DiscId();
    QString error;
    if (!SaveImportedTitles(discId, titles, AlbumDataOf(disc), &error))
        return DiscCli::failWith(1, error);
    printText(QStringLiteral("Saved the titles to %1\n").arg(TitleCacheFile(discId)));
    return 0;
}

int lookup(Session& session, const QCommandLineParser& parser) {
    int chosen = 0;
    if (parser.isSet(QStringLiteral("match"))) {
        bool ok = false;
        chosen = parser.value(QStringLiteral("match")).toInt(&ok);
        if (!ok || chosen < 1)
            return usage(QStringLiteral("bad match number \"%1\"").arg(parser.value(QStringLiteral("match"))));
    }
    if (!session.cddb->QueryLoadedDisc(1))
        return session.fail(session.cddb->ErrorDescription());
    const QList<CddbDisc>& matches = session.cddb->DiscMatches();
    if (matches.isEmpty())
        return DiscCli::failWith(1, CddbText::NoMatch(session.engine.DiscId()));
    if (chosen > matches.size())
        return DiscCli::failWith(1, QStringLiteral("there is no match %1: the server found %2")
                                        .arg(chosen)
                                        .arg(matches.size()));

    const QStringList titles = DiscCli::discTitles(session.engine);
    for (int k = 0; k < matches.size(); ++k) {
        QStringList rows = titles;
        printText(QStringLiteral("Match %1 of %2: ").arg(k + 1).arg(matches.size()) +
                  CddbText::MatchEntry(matches[k]) + QStringLiteral("\n") + ImportMatch(matches[k], rows).text +
                  QStringLiteral("\n"));
    }
    if (chosen == 0)
        return 0;
    QStringList rows = titles;
    const CddbDisc& match = matches[chosen - 1];
    if (!ImportMatch(match, rows).complete)
        return DiscCli::failWith(1, QStringLiteral("match %1 has %2 tracks, more than the disc's %3: its titles were "
                                                   "not saved")
                                        .arg(chosen)
                                        .arg(match.Tracks.size())
                                        .arg(titles.size()));
    return saveImport(session, rows, match);
}

int listGenres(Session& session) {
    const auto genres = session.cddb->GenreNames();
    if (!genres)
        return session.fail(session.cddb->ErrorDescription());
    printText(CddbText::GenreList(*genres));
    return 0;
}

int listSites(Session& session) {
    const auto sites = session.cddb->SiteList();
    if (!sites)
        return session.fail(session.cddb->ErrorDescription());
    printText(CddbText::SiteList(*sites));
    return 0;
}

int submit(Session& session, const QCommandLineParser& parser) {
    QStringList titles = DiscCli::discTitles(session.engine);
    for (const QString& given : parser.values(QStringLiteral("track"))) {
        bool ok = false;
        const int track = given.section(QLatin1Char('='), 0, 0).toInt(&ok);
        if (!ok || !given.contains(QLatin1Char('=')) || track < 1 || track > titles.size())
            return usage(QStringLiteral("bad --track \"%1\" (N=TITLE, N from 1 to %2)").arg(given).arg(titles.size()));
        titles[track - 1] = given.section(QLatin1Char('='), 1);
    }
    if (const int untitled = FirstUntitledRow(titles))
        return DiscCli::failWith(1, CddbText::DefaultTitleError(untitled));

    DezezEVE& cddb = *session.cddb;
    if (!cddb.QueryLoadedDisc(2))
        return session.fail(cddb.ErrorDescription());
    const SubmissionFields fields{parser.value(QStringLiteral("artist")),
                                  parser.value(QStringLiteral("title")),
                                  parser.value(QStringLiteral("year")),
                                  parser.value(QStringLiteral("genre")),
                                  parser.value(QStringLiteral("extended-genre")),
                                  parser.value(QStringLiteral("extended-info"))};
    QString error;
    auto record = SubmissionRecord(cddb.DiscMatches().first(), titles, fields, &error);
    if (!record)
        return DiscCli::failWith(1, error);
    CddbDisc& disc = *record;
    if (parser.isSet(QStringLiteral("test")))
        disc.SubmitOption = 0;
    cddb.SetSubmitter(session.settings().email);

    // As in the window, the record just filled is shown and its titles are
    // saved before it is sent.
    printText(ImportMatch(disc, titles).text);
    if (const int code = saveImport(session, titles, disc))
        return code;
    if (!cddb.SubmitDisc(disc, 1))
        return session.fail(cddb.ErrorDescription());
    printText(CddbText::SubmitDone + QStringLiteral("\n"));
    return 0;
}

}  // namespace

int runCddbCommand(const QStringList& args) {
    if (args.isEmpty())
        return usage();
    const QString command = args.first();
    const bool needsDisc = command == QLatin1String("lookup") || command == QLatin1String("submit");
    if (!needsDisc && command != QLatin1String("genres") && command != QLatin1String("sites"))
        return usage(QStringLiteral("unknown cddb command \"%1\"").arg(command));

    QCommandLineParser parser;
    addOptions(parser, command);
    if (!parser.parse(QStringList{QStringLiteral("sonvale-cli cddb ") + command} + args.mid(1)))
        return usage(parser.errorText());
    Session session;
    if (const int code = openSession(session, parser, needsDisc))
        return code;
    if (command == QLatin1String("lookup"))
        return lookup(session, parser);
    if (command == QLatin1String("submit"))
        return submit(session, parser);
    return command == QLatin1String("genres") ? listGenres(session) : listSites(session);
}
