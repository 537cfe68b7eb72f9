/*
 * Listens on a free loopback port so that a test can later ask whether a connection reached it.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

// A TCP port on the loopback that tells whether anybody connected to it.
class Listener {
public:
    Listener() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        // The port stays 0 here, so bind picks a free one, and getsockname then reads it back into
        // the same struct.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(m_socket, 8) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            // Saved first, since close may overwrite errno.
            const int error = errno;
            ::close(m_socket);
            throw std::runtime_error(std::string("no loopback port to listen on: ") +
                                     std::strerror(error));
        }
        m_port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(m_socket); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int port() const { return m_port; }
    // Whether anybody connected, now or before.
    bool wasCalled() const {
        // The socket is non-blocking, so accept returns -1 at once when no connection is queued.
        if (const int caller = ::accept(m_socket, nullptr, nullptr); caller >= 0) {
            ::close(caller);
            m_called = true;
        }
        return m_called;
    }

private:
    int m_socket;
    int m_port = 0;
    // Keeps the answer true on later calls, as accept takes the connection off the queue.
    mutable bool m_called = false;
};
