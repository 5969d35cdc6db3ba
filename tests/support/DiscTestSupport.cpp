#include "support/DiscTestSupport.h"

#include "core/files/AppPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

namespace TestSupport {

TempDataFolders::TempDataFolders() {
    AppPaths::setUserDataDir(user_.path());
    AppPaths::setInstallDataDir(install_.path());
    QDir(user_.path()).mkpath(QStringLiteral("images"));
    QDir(install_.path()).mkpath(QStringLiteral("images"));
}

TempDataFolders::~TempDataFolders() {
    AppPaths::setUserDataDir({});
    AppPaths::setInstallDataDir({});
}

QString TempDataFolders::userImages() const { return QDir(user_.path()).filePath(QStringLiteral("images")); }
QString TempDataFolders::installImages() const { return QDir(install_.path()).filePath(QStringLiteral("images")); }
QString TempDataFolders::scratch() const { return scratch_.path(); }

QString makeImage(const QString& folder, const QString& name, const QStringList& items, DiscImageWriter* writer,
                  QString* error) {
    DiscImageWriter local;
    DiscImageWriter& w = writer ? *writer : local;
    w = DiscImageWriter();
    QString why;
    for (const QString& item : items) {
        if (!w.addFromDescription(item, &why)) {
            if (error)
                *error = why;
            return {};
        }
    }
    QDir().mkpath(folder);
    const QString cue = QDir(folder).filePath(name);
    if (!w.write(cue, &why)) {
        if (error)
            *error = why;
        return {};
    }
    return cue;
}

QByteArray nrgChunk(const char* id, const QByteArray& data) {
    QByteArray out(id, 4);
    char len[4];
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), len);
    out.append(len, 4);
    out.append(data);
    return out;
}

QByteArray nrgImage(const QByteArray& sectors, const std::vector<long>& trackSectors, const QByteArray& chunksBefore,
                    const QByteArray& ownTable) {
    QByteArray table = ownTable;
    if (table.isEmpty()) {
        QByteArray etnf;
        long start = 0;
        for (long n : trackSectors) {
            char entry[20];
            qToBigEndian<quint32>(static_cast<quint32>(start * 2352), entry);       // byte offset
            qToBigEndian<quint32>(static_cast<quint32>(n * 2352), entry + 4);       // byte length
            qToBigEndian<quint32>(7, entry + 8);                                     // audio
            qToBigEndian<quint32>(static_cast<quint32>(start), entry + 12);          // start sector
            qToBigEndian<quint32>(0, entry + 16);
            etnf.append(entry, 20);
            start += n;
        }
        table = chunksBefore + nrgChunk("ETNF", etnf) + nrgChunk("END!", {});
    }
    QByteArray out = sectors + table + QByteArray("NER5", 4);
    char offset[8];
    qToBigEndian<quint64>(static_cast<quint64>(sectors.size()), offset);
    out.append(offset, 8);
    return out;
}

QByteArray trackPcmBytes(const DiscImageWriter& writer, int index) {
    const std::vector<int16_t> pcm = writer.trackPcm(index);
    QByteArray bytes(static_cast<qsizetype>(pcm.size() * 2), Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    for (size_t i = 0; i < pcm.size(); ++i)
        qToLittleEndian<int16_t>(pcm[i], out + 2 * i);
    return bytes;
}

QByteArray readWavPcm(const QString& path, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray all = file.readAll();
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE")
        return fail(QStringLiteral("%1 is no RIFF/WAVE file").arg(path));
    qsizetype pos = 12;
    while (pos + 8 <= all.size()) {
        const QByteArray id = all.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(all.constData() + pos + 4);
        if (id == "data")
            return all.mid(pos + 8, std::min<qsizetype>(size, all.size() - pos - 8));
        pos += 8 + size + (size & 1);
    }
    return fail(QStringLiteral("%1 has no data chunk").arg(path));
}

EventRecorder::EventRecorder(ZARivizoX& engine) : engine_(engine) {
    auto* e = &engine;
    connections_.push_back(QObject::connect(e, &ZARivizoX::ExtractionStarted, [this] {
        add({EngineEvent::Started});
    }));
    connections_.push_back(QObject::connect(e, &ZARivizoX::TrackStarted,
                                             [this](const QString& text, long start, long end, int tag) {
                                                 EngineEvent ev{EngineEvent::TrackStarted};
                                                 ev.text = text;
                                                 ev.start = start;
                                                 ev.end = end;
                                                 ev.tag = tag;
                                                 add(ev);
                                             }));
    connections_.push_back(QObject::connect(e, &ZARivizoX::ExtractionStatus, [this](ExtractionStatusCode code, long position) {
        EngineEvent ev{EngineEvent::Status};
        ev.code = int(code);
        ev.position = position;
        add(ev);
    }));
    connections_.push_back(QObject::connect(e, &ZARivizoX::TrackFinished, [this] {
        add({EngineEvent::TrackFinished});
    }));
    connections_.push_back(QObject::connect(e, &ZARivizoX::TrackFailed,
                                             [this](int tag, const QString& path, const QString& reason) {
                                                 EngineEvent ev{EngineEvent::TrackFailed};
                                                 ev.tag = tag;
                                                 ev.text = path;
                                                 ev.reason = reason;
                                                 add(ev);
                                             }));
    connections_.push_back(QObject::connect(e, &ZARivizoX::ExtractionFinished, [this] {
        add({EngineEvent::Finished});
    }));
}

EventRecorder::~EventRecorder() {
    for (const auto& c : connections_)
        QObject::disconnect(c);
}

void EventRecorder::add(EngineEvent e) {
    e.onEngineThread = QThread::currentThread() == engine_.thread();
    events.push_back(e);
    if (onEvent)
        onEvent(events.back());
}

int EventRecorder::count(EngineEvent::Kind kind) const {
    int n = 0;
    for (const auto& e : events)
        n += e.kind == kind;
    return n;
}

QString EventRecorder::summary() const {
    QStringList parts;
    for (const auto& e : events) {
        switch (e.kind) {
        case EngineEvent::Started: parts << QStringLiteral("Started"); break;
        case EngineEvent::TrackStarted: parts << QStringLiteral("Track(%1)").arg(e.tag); break;
        case EngineEvent::Status: parts << QStringLiteral("%1@%2").arg(e.code).arg(e.position); break;
        case EngineEvent::TrackFinished: parts << QStringLiteral("Done"); break;
        case EngineEvent::TrackFailed: parts << QStringLiteral("Failed(%1)").arg(e.tag); break;
        case EngineEvent::Finished: parts << QStringLiteral("Finished"); break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

bool waitForExtraction(EventRecorder& recorder, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!recorder.finished() && timer.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return recorder.finished();
}

bool haveCdParanoia() { return !QStandardPaths::findExecutable(QStringLiteral("cd-paranoia")).isEmpty(); }

bool runCdParanoia(const QString& cue, int track, const QString& outWav, const QStringList& extra, QString* error) {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("cd-paranoia"));
    if (exe.isEmpty()) {
        if (error)
            *error = QStringLiteral("cd-paranoia is not installed");
        return false;
    }
    QProcess p;
    QStringList args = extra;
    args << QStringLiteral("-d") << cue << QString::number(track) << outWav;
    p.start(exe, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("cd-paranoia failed: %1").arg(QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

}  // namespace TestSupport
