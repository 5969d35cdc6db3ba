#include "core/cddb/DezezEVE.h"

#include "core/cddb/CddbXmcd.h"
#include "core/disc/DiscToc.h"
#include "core/disc/DriveNames.h"
#include "core/disc/TrackTitles.h"
#include "core/disc/ZARivizoX.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace {

constexpr int kLeadInFrames = 150;
constexpr int kFramesPerSecond = 75;
// A query answer listing more discs than this is cut there: each match costs
// one more request.
constexpr int kMaxMatchesRead = 30;

// "user@host" as a CDDB hello can carry it: no blanks or control
// characters, a host name of letters, digits, dots and hyphens.
bool splitEmail(const QString& email, QString* user, QString* host) {
    static const QRegularExpression form(
        QStringLiteral("^([A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]{1,64})@([A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?)$"));
    const auto m = form.match(email);
    if (!m.hasMatch())
        return false;
    *user = m.captured(1);
    *host = m.captured(2);
    return true;
}

QString submitMode(const CddbDisc& disc) {
    return disc.SubmitOption == 1 ? QStringLiteral("submit") : QStringLiteral("test");
}

}  // namespace

DezezEVE::DezezEVE(ZARivizoX& engine, SettingsSource settings) : engine_(engine), settings_(std::move(settings)) {}

bool DezezEVE::fail(const QString& description) {
    error_ = description;
    return false;
}

QStringList DezezEVE::DriveNames() const { return ::DriveNames(engine_); }

std::optional<int> DezezEVE::DriveIndex(const QString& driveName) {
    const qsizetype drive = DriveNames().indexOf(driveName);
    if (driveName.isEmpty() || drive < 0) {
        fail(driveName.isEmpty() ? QStringLiteral("No drive is chosen.")
                                 : QStringLiteral("There is no drive \"%1\".").arg(driveName.left(80)));
        return std::nullopt;
    }
    return static_cast<int>(drive);
}

bool DezezEVE::QueryDisc(int mode, const QString& driveName) {
    matches_.clear();
    error_.clear();
    const auto drive = DriveIndex(driveName);
    if (!drive)
        return false;
    if (!engine_.SelectDrive(*drive))
        return fail(QStringLiteral("The drive \"%1\" cannot be used.").arg(driveName));
    return QueryLoadedDisc(mode);
}

bool DezezEVE::QueryLoadedDisc(int mode) {
    matches_.clear();
    error_.clear();
    if (mode != 1 && mode != 2)
        return fail(QStringLiteral("Query mode %1 is not known (1 asks the server, 2 reads the disc only).").arg(mode));
    const auto disc = ReadLoadedDisc();
    if (!disc)
        return false;
    if (mode == 1)
        return LookUp(*disc);

    CddbDisc asRead;
    asRead.CddbDiscId = disc->discId;
    asRead.LengthSeconds = disc->lengthSeconds;
    asRead.PlayingTime = PlayingTimeText(disc->lengthSeconds);
    for (int t = 0; t < disc->frameOffsets.size(); ++t)
        asRead.Tracks.append(CddbTrack{DefaultTitle(t + 1), QString(), disc->frameOffsets[t]});
    matches_.append(asRead);
    return true;
}

std::optional<DezezEVE::DiscLayout> DezezEVE::ReadLoadedDisc() {
    error_.clear();
    const int count = engine_.DiscReady() ? engine_.TrackCount() : 0;
    if (count < 1) {
        fail(QStringLiteral("There is no readable disc in the drive."));
        return std::nullopt;
    }
    DiscLayout disc;
    std::vector<long> starts;
    for (int t = 1; t <= count; ++t) {
        starts.push_back(engine_.TrackStart(t));
        disc.frameOffsets.append(static_cast<int>(starts.back()) + kLeadInFrames);
    }
    const long leadOut = engine_.TrackStart(count) + engine_.TrackLength(count);
    disc.lengthSeconds = static_cast<int>((leadOut + kLeadInFrames) / kFramesPerSecond);
    disc.discId = cddbDiscId(starts, leadOut);
    return disc;
}

std::optional<CddbEndpoint> DezezEVE::endpoint(const QString& email) {
    const CddbServerSettings settings = settings_();
    CddbEndpoint server;
    server.host = settings.server.trimmed();
    server.timeout = timeout_;
    server.deadline = QDeadlineTimer(timeout_.count());
    QString error;
    const auto port = ParseCddbPort(settings.port, &error);
    if (!port) {
        fail(error);
        return std::nullopt;
    }
    server.port = *port;
    server.cddbp = IsCddbpPort(server.port);
    if (email.trimmed().isEmpty()) {
        fail(QStringLiteral("No e-mail address is set. CDDB servers ask every client for its user's own "
                            "address and turn away anonymous ones."));
        return std::nullopt;
    }
    if (!splitEmail(email.trimmed(), &server.user, &server.userHost)) {
        fail(QStringLiteral("\"%1\" is not an e-mail address a CDDB server accepts.").arg(email.left(80)));
        return std::nullopt;
    }
    return server;
}

std::optional<CddbReply> DezezEVE::command(const CddbEndpoint& server, const QString& text) {
    QString error;
    auto reply = CddbConnection::Command(server, text, &error);
    if (!reply)
        fail(error);
    return reply;
}

bool DezezEVE::LookUp(const DiscLayout& disc) {
    matches_.clear();
    error_.clear();
    const auto server = endpoint(settings_().email);
    if (!server)
        return false;
    QStringList query{QStringLiteral("cddb query"), disc.discId, QString::number(disc.frameOffsets.size())};
    for (const int offset : disc.frameOffsets)
        query << QString::number(offset);
    query << QString::number(disc.lengthSeconds);
    const auto reply = command(*server, query.join(QLatin1Char(' ')));
    if (!reply)
        return false;
    QString error;
    const auto found = ParseQueryReply(*reply, &error);
    if (!found)
        return fail(error);

    QList<CddbDisc> records;
    for (const CddbMatch& match : found->mid(0, kMaxMatchesRead)) {
        const auto answer = command(*server, QStringLiteral("cddb read %1 %2").arg(match.category, match.discId));
        if (!answer)
            return false;
        const auto record = ParseReadReply(*answer, match, &error);
        if (!record)
            return fail(error);
        records.append(*record);
    }
    matches_ = records;
    return true;
}

std::optional<QStringList> DezezEVE::GenreNames() {
    error_.clear();
    const auto server = endpoint(settings_().email);
    const auto reply = server ? command(*server, QStringLiteral("cddb lscat")) : std::nullopt;
    if (!reply)
        return std::nullopt;
    QString error;
    auto genres = ParseGenreReply(*reply, &error);
    if (!genres)
        fail(error);
    return genres;
}

std::optional<QList<CddbSite>> DezezEVE::SiteList() {
    error_.clear();
    const auto server = endpoint(settings_().email);
    const auto reply = server ? command(*server, QStringLiteral("sites")) : std::nullopt;
    if (!reply)
        return std::nullopt;
    QString error;
    auto sites = ParseSitesReply(*reply, &error);
    if (!sites)
        fail(error);
    return sites;
}

void DezezEVE::SetSubmitter(const QString& email) { submitter_ = email; }

bool DezezEVE::SubmitDisc(const CddbDisc& disc, int mode) {
    error_.clear();
    if (mode != 1)
        return fail(QStringLiteral("Submission mode %1 is not known (1 sends the record over HTTP).").arg(mode));
    if (disc.Genre.isEmpty())
        return fail(QStringLiteral("Choose a genre: the server files every disc under one of the CDDB genres."));
    if (!CddbCategories.contains(disc.Genre))
        return fail(QStringLiteral("\"%1\" is not a CDDB genre (%2).")
                        .arg(disc.Genre.left(40), CddbCategories.join(QStringLiteral(", "))));
    static const QRegularExpression discId(QStringLiteral("^[0-9a-f]{8}$"));
    const bool placed = !disc.Tracks.isEmpty() && std::all_of(disc.Tracks.begin(), disc.Tracks.end(),
                                                             [](const CddbTrack& t) { return t.FrameOffset > 0; });
    if (!discId.match(disc.CddbDiscId).hasMatch() || !placed || disc.LengthSeconds <= 0)
        return fail(QStringLiteral("The record does not describe a disc as read from the drive (its disc id, "
                                   "track positions or length are missing)."));
    const QString sender = submitter_.isEmpty() ? settings_().email : submitter_;
    auto server = endpoint(sender);
    if (!server)
        return false;
    if (server->cddbp) {
        server->cddbp = false;
        server->port = 80;
    }
    const QList<QPair<QByteArray, QByteArray>> headers = {
        {"Category", disc.Genre.toUtf8()},
        {"Discid", disc.CddbDiscId.toUtf8()},
        {"User-Email", sender.trimmed().toUtf8()},
        {"Submit-Mode", submitMode(disc).toUtf8()},
        {"Charset", "UTF-8"},
        {"X-Cddbd-Note", "Sent by " + CddbClientName.toUtf8() + ' ' + CddbClientVersion.toUtf8()},
    };
    QString error;
    const auto reply = CddbConnection::Submit(
        *server, headers, WriteCddbRecord(disc, CddbClientName + QLatin1Char(' ') + CddbClientVersion), &error);
    if (!reply)
        return fail(error);
    if (reply->code != 200)
        return fail(QStringLiteral("The CDDB server refused the submission: %1").arg(CleanCddbField(reply->status).left(200)));
    return true;
}
