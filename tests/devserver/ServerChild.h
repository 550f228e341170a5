#pragma once
// The reference server in a child process, so that a test can kill it or a
// benchmark can measure its CPU and memory apart from the clients'.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

#include "devserver/DevServer.h"

namespace qv::testing {

// Forks (call it while this process runs no other thread) and starts the
// server in the child; its port comes back through a pipe (0: it did not
// start). The child serves until it is killed.
inline pid_t startServerChild(const devserver::DevServerOptions& options, uint16_t& port) {
    int fds[2];
    port = 0;
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        devserver::DevServer server(options);
        server.start();
        const uint16_t p = server.port();
        if (::write(fds[1], &p, sizeof p) != static_cast<ssize_t>(sizeof p)) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    if (pid < 0 || ::read(fds[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port))
        port = 0;
    ::close(fds[0]);
    return pid;
}

}  // namespace qv::testing
