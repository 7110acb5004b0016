// A loopback server for the update exchange's tests that answers every
// connection with fixed bytes, as a broken or hostile server would: it reads
// the request up to its blank line, then sends the reply (all at once, or a
// byte at a time with a pause between), then closes, or holds the
// connection open without a word.
#ifndef TESTS_SHELL_RAW_SERVER_H
#define TESTS_SHELL_RAW_SERVER_H

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

class RawServer {
 public:
  struct Behaviour {
    std::string reply;
    bool holdOpen = false;                      // after the reply, keep the connection
    std::chrono::milliseconds drip{0};          // pause between bytes (0: all at once)
  };
  explicit RawServer(Behaviour behaviour);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int Port() const { return m_port; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }
  // Connections accepted so far, and the last request's text.
  int Connections() const { return m_connections; }
  std::string LastRequest() const;

 private:
  void Serve();
  // Waits for the socket to be ready; false once the server stops.
  bool Ready(int fd, short events);

  Behaviour m_behaviour;
  int m_listener;
  int m_port;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connections{0};
  mutable std::mutex m_mutex;
  std::string m_lastRequest;
  std::thread m_thread;
};

#endif  // TESTS_SHELL_RAW_SERVER_H
