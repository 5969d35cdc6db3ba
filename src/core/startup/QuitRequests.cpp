#include "core/startup/QuitRequests.h"

#include <QList>
#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array kQuitSignals = {SIGTERM, SIGINT, SIGHUP};

// The actions the signals had before: a signal the program was started
// with ignored (nohup, a background job) stays ignored.
std::array<struct sigaction, kQuitSignals.size()> g_previous{};
volatile sig_atomic_t g_caught = 0;

// How many requests came; each QuitRequests compares with the count it
// began with.
std::atomic<int> g_requests{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler counts without a lock");

// The handler writes the signal's number into a socket; the main thread
// reads it there and raises the requests.
int g_signalSocket[2] = {-1, -1};

void restoreSignals() {
    if (!g_caught)
        return;
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i)
        sigaction(kQuitSignals[i], &g_previous[i], nullptr);
    g_caught = 0;
}

// Only what is safe in a signal handler: sigaction, an atomic count, write.
extern "C" void onQuitSignal(int signalNumber) {
    const int saved = errno;
    restoreSignals();  // a second signal ends the program at once
    g_requests.fetch_add(1);
    const char number = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_signalSocket[0], &number, 1);
    errno = saved;
}

void catchSignals() {
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
        sigaction(kQuitSignals[i], nullptr, &g_previous[i]);
        if (g_previous[i].sa_handler != SIG_IGN)
            sigaction(kQuitSignals[i], &action, nullptr);
    }
    g_caught = 1;
}

// The live QuitRequests and the one socket notifier that serves them all.
struct Dispatch {
    QList<QuitRequests*> listeners;
    QSocketNotifier* notifier = nullptr;
};
Dispatch& dispatch() {
    static Dispatch d;
    return d;
}

void raiseRequests() {
    char number = 0;
    if (::read(g_signalSocket[1], &number, 1) != 1)
        return;
    for (QuitRequests* listener : QList<QuitRequests*>(dispatch().listeners))
        emit listener->requested(number);
}

bool openSocket() {
    if (g_signalSocket[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSocket) != 0)
        return false;
    ::fcntl(g_signalSocket[0], F_SETFL, O_NONBLOCK);
    return true;
}

}  // namespace

QuitRequests::QuitRequests(QObject* parent) : QObject(parent), requestsBefore_(g_requests.load()) {
    Dispatch& d = dispatch();
    if (!d.notifier && openSocket()) {
        d.notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read);
        QObject::connect(d.notifier, &QSocketNotifier::activated, [] { raiseRequests(); });
    }
    if (!g_caught)
        catchSignals();
    d.listeners.append(this);
}

QuitRequests::~QuitRequests() {
    Dispatch& d = dispatch();
    d.listeners.removeOne(this);
    if (!d.listeners.isEmpty())
        return;
    restoreSignals();
    delete d.notifier;
    d.notifier = nullptr;
}

bool QuitRequests::wasRequested() const { return g_requests.load() > requestsBefore_; }
