/*
 * Turns SIGTERM, SIGHUP and SIGINT into a normal quit of the event loop. The signal's number
 * travels as one byte through a socket pair to a notifier, whose slot drains the socket, keeps the
 * first number and asks for the quit. Handlers are installed after the write end is published and
 * restored before it is withdrawn.
 */
#include "platform/QuitOnSignals.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace platform {
namespace {

constexpr int handled[] = {SIGTERM, SIGHUP, SIGINT};
volatile sig_atomic_t writeFD = -1;
struct sigaction previous[3];

void onSignal(int signal) {
    // The handler may interrupt code about to read errno, which write() can overwrite.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (writeFD >= 0) {
        const ssize_t n = ::write(writeFD, &byte, 1);
        (void)n;  // a full pipe already holds a quit request
    }
    errno = saved;
}

}  // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) return;
    writeFD = fds_[0];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(fds_[1], &byte, 1) == 1)
            if (received_ == 0) received_ = byte;
        // A second signal while quitting changes nothing; quit() is idempotent.
        QCoreApplication::quit();
    });
    for (int i = 0; i < 3; ++i) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(handled[i], &action, &previous[i]);
    }
}

QuitOnSignals::~QuitOnSignals() {
    // Still -1 when socketpair() failed: no handler was installed, so none is restored.
    if (fds_[0] < 0) return;
    for (int i = 0; i < 3; ++i) ::sigaction(handled[i], &previous[i], nullptr);
    writeFD = -1;
    notifier_.reset();
    ::close(fds_[0]);
    ::close(fds_[1]);
}

}  // namespace platform
