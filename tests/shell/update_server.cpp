/*
 * Runs a throwaway HTTP server in a Python child process and points the application's settings at
 * it. Parent and child share only a temporary folder: the child publishes its port and logs
 * requests there, the parent puts the served descriptions there. The port stays 0 if startup
 * fails, so check it before using the host.
 */
#include "update_server.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/config.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "app_config.h"
#include "shell_test_util.h"

namespace {

// Binding port 0 lets the system pick a free port. The rename makes the number appear whole, never
// half written.
const char kServerScript[] = R"(import http.server, os, sys
root = sys.argv[1]
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=root, **k)
    def do_GET(self):
        with open(os.path.join(root, "requests.log"), "a") as log:
            log.write(self.path + " " + self.headers.get("User-Agent", "") + "\n")
        super().do_GET()
    def log_message(self, *a):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(os.path.join(root, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(root, "port.tmp"), os.path.join(root, "port"))
server.serve_forever()
)";

const char kDescriptionDir[] = "/updates/version1x/vrmlat";

}  // namespace

UpdateServer::UpdateServer() : m_pid(-1), m_port(0) {
  char dir[] = "/tmp/vrm-update-XXXXXX";
  m_dir = mkdtemp(dir);
  WriteFile(m_dir + "/server.py", kServerScript);
  m_pid = fork();
  if (m_pid == 0) {
    execl(PYTHON3, PYTHON3, (m_dir + "/server.py").c_str(), m_dir.c_str(),
          static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit skips the exit handlers and stream buffers inherited from
    // the parent.
    _exit(127);
  }
  // The port file appears once the server listens. A loaded machine can take
  // seconds to start Python; a server that died gives up at once.
  wxStopWatch watch;
  while (m_port == 0 && watch.Time() < 60000) {
    const std::string port = ReadFile(m_dir + "/port");
    if (!port.empty()) {
      m_port = std::stoi(port);
    } else if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
      // waitpid has already reaped the child, so the destructor must not signal this pid, which
      // may be reused.
      m_pid = -1;
      break;
    } else {
      wxMilliSleep(10);
    }
  }
}

UpdateServer::~UpdateServer() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    // Waiting ensures the server has ended before its folder is removed.
    waitpid(m_pid, nullptr, 0);
  }
  system(("rm -rf " + m_dir).c_str());
}

void UpdateServer::Serve(const std::string& description, const std::string& testDescription) {
  system(("mkdir -p " + m_dir + kDescriptionDir).c_str());
  const std::string file = m_dir + kDescriptionDir + "/remote_lat.json";
  WriteFile(file, description);
  WriteFile(file + ".test", testDescription);
}

std::string UpdateServer::Requests() const { return ReadFile(m_dir + "/requests.log"); }

void SetUpdateServerSetting(const std::string& host) {
  wxConfigBase* config = AppConfig();
  config->SetPath("/Update/");
  // An empty host deletes the entry rather than storing an empty one.
  if (host.empty()) config->DeleteEntry("Server");
  else config->Write("Server", wxString::FromUTF8(host));
  FlushAppConfig(config);
}
