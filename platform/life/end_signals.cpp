// SIGTERM, SIGINT and SIGHUP end the game at once, whatever it is doing: the next
// process_messages answers "told to end from outside", so the game asks nothing
// and a recording ends cleanly. A handler already there (SDL's) still runs; a
// signal ignored on purpose (nohup) stays ignored.
#include <signal.h>

#include "platform/life/life.h"

namespace kit {

namespace {

volatile sig_atomic_t end_signalled = 0;

struct Caught {
    int signal;
    struct sigaction previous;
    bool installed;
};
Caught caught[] = {{SIGTERM, {}, false}, {SIGINT, {}, false}, {SIGHUP, {}, false}};

void on_end_signal(int signal) {
    end_signalled = 1;
    for (const Caught &c : caught) {
        if (c.signal != signal || (c.previous.sa_flags & SA_SIGINFO)) continue;
        void (*previous)(int) = c.previous.sa_handler;
        if (previous != SIG_DFL && previous != SIG_IGN) previous(signal);
    }
}

} // namespace

void catch_end_signals() {
    end_signalled = 0;
    for (Caught &c : caught) {
        if (c.installed || sigaction(c.signal, nullptr, &c.previous) != 0) continue;
        if (!(c.previous.sa_flags & SA_SIGINFO) && c.previous.sa_handler == SIG_IGN) continue;
        struct sigaction mine {};
        mine.sa_handler = on_end_signal;
        sigemptyset(&mine.sa_mask);
        mine.sa_flags = SA_RESTART;
        c.installed = sigaction(c.signal, &mine, nullptr) == 0;
    }
}

void release_end_signals() {
    for (Caught &c : caught)
        if (c.installed) {
            sigaction(c.signal, &c.previous, nullptr);
            c.installed = false;
        }
}

bool end_signal_arrived() {
    return end_signalled != 0;
}

} // namespace kit
