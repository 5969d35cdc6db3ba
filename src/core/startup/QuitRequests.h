#pragma once
#include <QObject>

// The requests to end the program that come as signals: SIGTERM (the
// session ends), SIGINT (Ctrl+C) and SIGHUP (the terminal was closed). While
// at least one QuitRequests lives, these signals are caught (those the program
// was started with ignored stay ignored) and each live QuitRequests raises
// requested() on the main thread, so a running job can be cancelled as
// Cancel does and the program can end cleanly. After the first request the
// signals get their earlier action back: a second one ends the program at
// once.
class QuitRequests : public QObject {
    Q_OBJECT
public:
    explicit QuitRequests(QObject* parent = nullptr);
    ~QuitRequests() override;

signals:
    void requested(int signalNumber);
};
