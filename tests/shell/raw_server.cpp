/*
 * Plays one fixed reply to clients, one connection at a time, on a background thread. The
 * constructor listens before it starts the thread, so a client can connect as soon as the port is
 * known. The destructor raises the stop flag, which the waits check, and joins the thread before
 * closing the listener it uses. The counter is atomic and the last request guarded by a mutex, as
 * callers may read them while the thread runs.
 */
#include "raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

RawServer::RawServer(Behaviour behaviour)
    : m_behaviour(std::move(behaviour)), m_listener(-1), m_port(0) {
  m_listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port was left at zero, so the system picks a free one and getsockname reads it back; on
  // failure Port() stays 0 and no thread starts.
  if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_listener, 8) != 0 ||
      getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  m_port = ntohs(address.sin_port);
  m_thread = std::thread(&RawServer::Serve, this);
}

RawServer::~RawServer() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_listener >= 0) close(m_listener);
}

std::string RawServer::LastRequest() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_lastRequest;
}

bool RawServer::Ready(int fd, short events) {
  while (!m_stop) {
    // The short timeout lets a stop be noticed within about 20 ms. A hang-up also counts as ready,
    // and the caller's recv or send then reports it.
    pollfd entry = {fd, events, 0};
    if (poll(&entry, 1, 20) > 0) return true;
  }
  return false;
}

void RawServer::Serve() {
  while (Ready(m_listener, POLLIN)) {
    const int client = accept(m_listener, nullptr, nullptr);
    if (client < 0) continue;
    ++m_connections;
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && Ready(client, POLLIN)) {
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lastRequest = request;
    }
    const std::string& reply = m_behaviour.reply;
    if (m_behaviour.drip.count() == 0) {
      size_t sent = 0;
      while (sent < reply.size() && Ready(client, POLLOUT)) {
        // A send may take only part of the reply, hence the offset; MSG_NOSIGNAL keeps a closed
        // peer from killing the process with SIGPIPE.
        const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
    } else {
      for (size_t i = 0; i < reply.size() && !m_stop; ++i) {
        if (send(client, &reply[i], 1, MSG_NOSIGNAL) != 1) break;
        // The peer hanging up ends the drip.
        pollfd entry = {client, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(m_behaviour.drip.count())) > 0 &&
            recv(client, buffer, sizeof buffer, MSG_DONTWAIT) == 0)
          break;
      }
    }
    if (m_behaviour.holdOpen) {
      // Silent until the peer hangs up or the server stops.
      while (Ready(client, POLLIN)) {
        if (recv(client, buffer, sizeof buffer, 0) <= 0) break;
      }
    }
    close(client);
  }
}
