// A local update server for the tests: Python's http.server on loopback,
// serving a folder, logging each request's path and User-Agent.
#ifndef TESTS_SHELL_UPDATE_SERVER_H
#define TESTS_SHELL_UPDATE_SERVER_H

#include <sys/types.h>

#include <string>

class UpdateServer {
 public:
  UpdateServer();
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  // "127.0.0.1:<port>", for the settings' update server.
  std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }
  // Serves the text at the update description's path (and ".test").
  void Serve(const std::string& description, const std::string& testDescription = "");
  // "<path> <user agent>" per request, one a line.
  std::string Requests() const;
  int Port() const { return m_port; }

 private:
  std::string m_dir;
  pid_t m_pid;
  int m_port;
};

// Points the settings' update server at the host (or removes the setting).
void SetUpdateServerSetting(const std::string& host);

#endif  // TESTS_SHELL_UPDATE_SERVER_H
