#pragma once
#include "core/cddb/CddbConnection.h"
#include "core/cddb/CddbRecords.h"
#include "core/cddb/CddbServerSettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

class ZARivizoX;

// The CDDB component: reads a disc through the CD engine, looks it up on a
// CDDB server, lists the server's genres and sites, and submits a disc's
// description.
//
// The server, port and e-mail address come from the settings source at each
// call (no operation receives them): port 8880 or 888 speaks CDDBP, any
// other port HTTP. The hello carries the user's own e-mail address; without
// one nothing is sent and the call fails.
//
// Every call blocks until it is done, and ends within the timeout (the host
// name's lookup aside): a lookup's query and reads share it. A failing call
// returns false (or nothing) and leaves its description in
// ErrorDescription().
//
// The calls that only talk to the server (LookUp, GenreNames, SiteList,
// SubmitDisc) touch no engine, so a window may run them on a thread of its
// own, one at a time; the settings source is then called on that thread.
class DezezEVE {
public:
    using SettingsSource = std::function<CddbServerSettings()>;
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    // A disc as a lookup describes it to the server.
    struct DiscLayout {
        QList<int> frameOffsets;  // each track's start, 2-second lead-in included
        int lengthSeconds = 0;
        QString discId;
    };

    DezezEVE(ZARivizoX& engine, SettingsSource settings);

    // The engine's drives as the main window's drive list names them
    // ("A: vendor model"), in the same order.
    QStringList DriveNames() const;

    // Where the named drive is in DriveNames(); nothing when no drive has
    // that name.
    std::optional<int> DriveIndex(const QString& driveName);

    // Selects the named drive in the engine and reads its disc. Mode 1 then
    // asks the server for the discs matching it and reads each match's
    // record (ReadLoadedDisc, then LookUp); mode 2 asks no server and
    // describes the disc as read, its tracks carrying the default titles.
    // The records replace DiscMatches().
    bool QueryDisc(int mode, const QString& driveName);
    // The same for the disc the engine has selected now.
    bool QueryLoadedDisc(int mode);

    // The two halves of a mode 1 query: reading the engine's disc, and
    // asking the server for it (whose records replace DiscMatches()).
    std::optional<DiscLayout> ReadLoadedDisc();
    bool LookUp(const DiscLayout& disc);
    // The records of the last QueryDisc, in the server's order (empty after
    // a failure, or when the server knows no match).
    const QList<CddbDisc>& DiscMatches() const { return matches_; }

    // The server's genres (its "cddb lscat" answer), in its order.
    std::optional<QStringList> GenreNames();
    // The server's sites, in its order.
    std::optional<QList<CddbSite>> SiteList();

    // The address the next SubmitDisc gives as its sender (the settings'
    // address when none was set).
    void SetSubmitter(const QString& email);
    // Sends the disc's record to the server (mode 1: an HTTP POST to
    // /~cddb/submit.cgi; on a CDDBP port, to HTTP port 80 of the same host).
    // `disc.Genre` must be one of the CDDB categories; SubmitOption 1 submits
    // for real, any other value asks the server to check the record only.
    bool SubmitDisc(const CddbDisc& disc, int mode);

    // What went wrong in the last call that failed.
    QString ErrorDescription() const { return error_; }

    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds timeout() const { return timeout_; }

private:
    std::optional<CddbEndpoint> endpoint(const QString& email);
    std::optional<CddbReply> command(const CddbEndpoint& server, const QString& text);
    bool fail(const QString& description);

    ZARivizoX& engine_;
    SettingsSource settings_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    QList<CddbDisc> matches_;
    QString submitter_;
    QString error_;
};
