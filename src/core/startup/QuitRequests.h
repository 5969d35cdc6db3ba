#pragma once
#include <QObject>

// The requests to end the program that come as signals: SIGTERM (the
// session ends), SIGINT (Ctrl+C) and SIGHUP (the terminal was closed). While
// at least one QuitRequests lives, these signals are caught (those the program
// was started with ignored stay ignored), so a running job can be cancelled
// as Cancel does and the program can end cleanly: each live QuitRequests
// raises requested() on the main thread, and wasRequested() tells any thread
// that a request came. A request gives the signals their earlier action
// back: a second one ends the program at once.
class QuitRequests : public QObject {
    Q_OBJECT
public:
    explicit QuitRequests(QObject* parent = nullptr);
    ~QuitRequests() override;

    // Whether a request came while this object lived; any thread may ask.
    bool wasRequested() const;

signals:
    void requested(int signalNumber);

private:
    const int requestsBefore_;
};
