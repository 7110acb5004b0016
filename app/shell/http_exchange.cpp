/*
 * Splits an HTTP GET between a detached thread, which does the socket work, and the GUI thread,
 * which keeps dispatching events. RunHttpExchange parses the address, builds the request and
 * starts the thread. There a Connection connects, sends, checks the headers and hands body bytes
 * to a shared Exchange, which the waiting loop drains into the caller's receiver. The Exchange
 * also carries the cancel flag one way and the final outcome the other. Both sides hold a
 * reference to it, so either may leave first.
 */
#include "http_exchange.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <wx/app.h>

namespace {

// A steady clock, so that setting the system time neither stretches nor cuts a deadline.
typedef std::chrono::steady_clock Clock;

// Headers larger than this are no reply from an update server.
const std::size_t kMaxHeaderBytes = 16384;
const std::size_t kBlockBytes = 16384;

// What the exchange's thread and the waiting GUI thread share. The thread
// keeps its own reference, so a waiter that has given up can leave.
struct Exchange {
  // Guards done, outcome and pending. The flag cancelled is atomic and read without the lock;
  // deadline is written before the thread starts and only read afterwards.
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  HttpOutcome outcome = HttpOutcome::kOk;
  std::string pending;  // body bytes the waiter has not yet taken
  std::atomic<bool> cancelled{false};
  Clock::time_point deadline;

  // The first result stands; a later call changes nothing. Waking the waiter here spares it the
  // rest of its 20 ms wait.
  void Finish(HttpOutcome result) {
    std::lock_guard<std::mutex> lock(mutex);
    if (done) return;
    done = true;
    outcome = result;
    changed.notify_all();
  }
  void Deliver(const char* data, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex);
    pending.append(data, size);
    changed.notify_all();
  }
};

// The exchange under way, or null. Only the functions called by the GUI side touch this pointer,
// so it has no lock; the exchange's thread works through its own reference.
std::shared_ptr<Exchange> g_running;

struct Address {
  std::string host;
  std::string port = "80";
  std::string path = "/";
};

bool ParseAddress(const std::string& text, Address& address) {
  const std::string scheme = "http://";
  if (text.compare(0, scheme.size(), scheme) != 0) return false;
  const std::size_t slash = text.find('/', scheme.size());
  const std::string authority =
      text.substr(scheme.size(), slash == std::string::npos ? std::string::npos : slash - scheme.size());
  if (slash != std::string::npos) address.path = text.substr(slash);
  const std::size_t colon = authority.find(':');
  address.host = authority.substr(0, colon);
  if (colon != std::string::npos) address.port = authority.substr(colon + 1);
  // At most five characters, and digits only by the loop below, so the stoi calls at the end can
  // neither throw nor overflow.
  if (address.host.empty() || address.port.empty() || address.port.size() > 5) return false;
  for (char c : address.host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
  for (char c : address.port)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // The path is copied into the request line, where a blank or a line break would end it early.
  for (unsigned char c : address.path)
    if (c <= 0x20 || c == 0x7F) return false;
  return std::stoi(address.port) > 0 && std::stoi(address.port) < 65536;
}

// The socket side of one exchange, on its own thread.
class Connection {
 public:
  explicit Connection(Exchange& exchange) : m_exchange(exchange), m_fd(-1) {}
  ~Connection() {
    if (m_fd >= 0) close(m_fd);
  }

  HttpOutcome Run(const Address& address, const std::string& request, std::size_t maxBody);

 private:
  // Waits until the socket is ready for the events; false past the
  // deadline or when cancelled (then m_cancelled is set).
  bool WaitFor(short events);
  bool Connect(const Address& address);
  bool SendAll(const std::string& data);
  // Reads what is there: >0 bytes read, 0 end of the reply, <0 failure.
  long ReadSome(char* buffer, std::size_t size);

  Exchange& m_exchange;
  int m_fd;
  bool m_cancelled = false;
};

// Every wait on the socket goes through here, which is how one deadline and one cancel flag cover
// connecting, sending and reading alike. An error or hang-up also counts as ready; the send, recv
// or getsockopt that follows reports it.
bool Connection::WaitFor(short events) {
  for (;;) {
    if (m_exchange.cancelled) {
      m_cancelled = true;
      return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_exchange.deadline - Clock::now());
    // The cast drops fractions, so less than a whole millisecond left already counts as time-out.
    if (left.count() <= 0) return false;
    // Short slices, so that a cancellation is seen soon.
    pollfd entry = {m_fd, events, 0};
    // With 5000 ms left this waits 100 ms and looks at the flag again; with 40 ms left it waits
    // only 40. A result of 0 or an interrupting signal goes round the loop.
    const int ready = poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// Tries the addresses of the host in turn until one connects, and leaves that socket in m_fd. The
// lookup itself blocks and heeds neither deadline nor cancellation.
bool Connection::Connect(const Address& address) {
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  for (addrinfo* candidate = found; candidate != nullptr && !connected;
       candidate = candidate->ai_next) {
    m_fd = socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                  candidate->ai_protocol);
    if (m_fd < 0) continue;
    if (connect(m_fd, candidate->ai_addr, candidate->ai_addrlen) == 0) {
      connected = true;
    } else if (errno == EINPROGRESS && WaitFor(POLLOUT)) {
      // A non-blocking connect that has ended, well or badly, makes the socket writable; only
      // SO_ERROR tells which.
      int error = 0;
      socklen_t length = sizeof error;
      connected = getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (!connected) {
      close(m_fd);
      m_fd = -1;
      // Cancelled or out of time, the remaining addresses would fail in the same way.
      if (m_cancelled || Clock::now() >= m_exchange.deadline) break;
    }
  }
  freeaddrinfo(found);
  return connected;
}

bool Connection::SendAll(const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    if (!WaitFor(POLLOUT)) return false;
    // send may take only part of the data, hence the offset. MSG_NOSIGNAL turns a closed
    // connection into an error return instead of a SIGPIPE, which would end the program.
    const ssize_t n = send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (n > 0) sent += static_cast<std::size_t>(n);
  }
  return true;
}

long Connection::ReadSome(char* buffer, std::size_t size) {
  for (;;) {
    if (!WaitFor(POLLIN)) return -1;
    const ssize_t n = recv(m_fd, buffer, size, 0);
    if (n >= 0) return static_cast<long>(n);
    // Readiness can prove false by the time of the read; then it waits again rather than fail.
    if (errno != EAGAIN && errno != EINTR) return -1;
  }
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The status line and headers (without the blank line that ends them):
// true for a reply of status 200 whose body can be read; the body's length
// when the headers give it, else -1 (the body ends with the connection).
bool ReadHead(const std::string& head, long long& length) {
  length = -1;
  std::size_t lineEnd = head.find('\n');
  std::string status = head.substr(0, lineEnd);
  if (!status.empty() && status.back() == '\r') status.pop_back();
  // "HTTP/1.x 200" and then the end or a blank and a reason.
  if (status.size() < 12 || status.compare(0, 7, "HTTP/1.") != 0 ||
      !std::isdigit(static_cast<unsigned char>(status[7])) || status[8] != ' ' ||
      status.compare(9, 3, "200") != 0 || (status.size() > 12 && status[12] != ' '))
    return false;
  while (lineEnd != std::string::npos) {
    const std::size_t start = lineEnd + 1;
    lineEnd = head.find('\n', start);
    std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos
                                                                       : lineEnd - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string name = Lower(line.substr(0, colon));
    const std::string value = Trimmed(line.substr(colon + 1));
    if (name == "content-length") {
      // Fifteen digits always fit a long long. A second length is refused even when it repeats the
      // first, for length is then no longer -1.
      if (value.empty() || value.size() > 15 || length >= 0) return false;
      for (char c : value)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      length = std::stoll(value);
    } else if (name == "transfer-encoding" && Lower(value) != "identity") {
      // Asked for with HTTP/1.0, a coded body is no reply of ours.
      return false;
    }
  }
  return true;
}

HttpOutcome Connection::Run(const Address& address, const std::string& request,
                            std::size_t maxBody) {
  if (!Connect(address) || !SendAll(request))
    return m_cancelled ? HttpOutcome::kCancelled : HttpOutcome::kNoReply;

  std::string head;
  char buffer[kBlockBytes];
  std::size_t headEnd = std::string::npos;
  std::size_t separator = 0;
  while (headEnd == std::string::npos) {
    const long n = ReadSome(buffer, sizeof buffer);
    // Cut off inside the headers, or never ended: no reply.
    if (n <= 0) return m_cancelled ? HttpOutcome::kCancelled : HttpOutcome::kNoReply;
    head.append(buffer, static_cast<std::size_t>(n));
    // The whole head is searched after each read, because the blank line may be split between two
    // reads. Whichever ending comes first counts; a later one belongs to the body.
    const std::size_t crlf = head.find("\r\n\r\n");
    const std::size_t lf = head.find("\n\n");
    if (crlf != std::string::npos && (lf == std::string::npos || crlf < lf)) {
      headEnd = crlf;
      separator = 4;
    } else if (lf != std::string::npos) {
      headEnd = lf;
      separator = 2;
    }
    if (headEnd == std::string::npos && head.size() > kMaxHeaderBytes) return HttpOutcome::kNoReply;
  }
  long long length = -1;
  if (headEnd > kMaxHeaderBytes || !ReadHead(head.substr(0, headEnd), length))
    return HttpOutcome::kNoReply;
  // A declared length over the limit ends the exchange before a byte is delivered. An unknown
  // length, -1, passes and is held to the limit by take.
  if (maxBody > 0 && length > static_cast<long long>(maxBody)) return HttpOutcome::kBadBody;

  unsigned long long received = 0;
  // Checks a piece before any of it is delivered: with a length of 10 and 8 bytes received, a read
  // of 4 is refused whole.
  auto take = [&](const char* data, std::size_t size) {
    if (length >= 0 && received + size > static_cast<unsigned long long>(length)) return false;
    received += size;
    if (maxBody > 0 && received > maxBody) return false;
    m_exchange.Deliver(data, size);
    return true;
  };
  // The read that completed the headers may have brought the start of the body along.
  const std::string first = head.substr(headEnd + separator);
  if (!first.empty() && !take(first.data(), first.size())) return HttpOutcome::kBadBody;
  for (;;) {
    // Tested before reading, so a body of length 0 succeeds without waiting for the server to
    // close.
    if (length >= 0 && received == static_cast<unsigned long long>(length)) return HttpOutcome::kOk;
    const long n = ReadSome(buffer, sizeof buffer);
    if (n < 0) return m_cancelled ? HttpOutcome::kCancelled : HttpOutcome::kBadBody;
    // Without a declared length the close is the regular end; with one, it came too early.
    if (n == 0) return length < 0 ? HttpOutcome::kOk : HttpOutcome::kBadBody;
    if (!take(buffer, static_cast<std::size_t>(n))) return HttpOutcome::kBadBody;
  }
}

void RunOnThread(std::shared_ptr<Exchange> exchange, Address address, std::string request,
                 std::size_t maxBody) {
  // Refers to the exchange held by this function's parameter, which outlives the local connection.
  Connection connection(*exchange);
  exchange->Finish(connection.Run(address, request, maxBody));
}

}  // namespace

bool IsHttpExchangeRunning() { return g_running != nullptr; }

// Only raises the flag. The exchange still counts as running until RunHttpExchange notices and
// returns.
bool CancelHttpExchange() {
  if (g_running == nullptr) return false;
  g_running->cancelled = true;
  return true;
}

HttpOutcome RunHttpExchange(const HttpRequest& request,
                            const std::function<bool(const char*, std::size_t)>& receive,
                            const std::function<void()>& tick) {
  Address address;
  if (!ParseAddress(request.address, address)) return HttpOutcome::kBadAddress;
  std::string host = address.host;
  if (address.port != "80") host += ":" + address.port;
  const std::string text = "GET " + address.path + " HTTP/1.0\r\nHost: " + host +
                           "\r\nUser-Agent: " + request.userAgent +
                           "\r\nAccept: */*\r\nConnection: close\r\n\r\n";

  auto exchange = std::make_shared<Exchange>();
  exchange->deadline = Clock::now() + request.deadline;
  g_running = exchange;
  // Detached, since joining could block the GUI for as long as a name lookup takes. The arguments
  // are copied into the thread, so none of them depends on this call's locals.
  std::thread(RunOnThread, exchange, address, text, request.maxBody).detach();

  HttpOutcome outcome = HttpOutcome::kOk;
  bool finished = false;
  while (!finished) {
    // Events first: whatever is pending runs at least once while the
    // exchange is under way, however soon it ends.
    if (tick) tick();
    // Handlers run inside this call, and one of them may call CancelHttpExchange. The argument
    // true makes a nested yield return quietly.
    if (wxTheApp != nullptr) wxTheApp->Yield(true);
    std::string piece;
    {
      std::unique_lock<std::mutex> lock(exchange->mutex);
      exchange->changed.wait_for(lock, std::chrono::milliseconds(20),
                                 [&] { return exchange->done || !exchange->pending.empty(); });
      // Bytes and done are read under one lock, so the last piece is always taken together with
      // the finish. The receiver then runs unlocked and does not hold up the thread.
      piece.swap(exchange->pending);
      finished = exchange->done && exchange->pending.empty();
      outcome = exchange->outcome;
    }
    if (!piece.empty() && !receive(piece.data(), piece.size())) {
      exchange->cancelled = true;
      outcome = HttpOutcome::kWriteFailed;
      break;
    }
    if (finished) break;
    // Returns without waiting for the thread, which sees the flag at its next WaitFor slice and
    // drops its reference.
    if (exchange->cancelled) {
      outcome = HttpOutcome::kCancelled;
      break;
    }
    // A name lookup cannot be interrupted; past the deadline (and a moment
    // for the thread to notice it) the waiter leaves it behind.
    if (Clock::now() > exchange->deadline + std::chrono::seconds(1)) {
      exchange->cancelled = true;
      outcome = HttpOutcome::kNoReply;
      break;
    }
  }
  // The flag may be raised in the last yield, after the thread has already succeeded;
  // CancelHttpExchange answered true, so the result must agree. A time-out above sets the flag too
  // but keeps kNoReply.
  if (exchange->cancelled && outcome == HttpOutcome::kOk) outcome = HttpOutcome::kCancelled;
  g_running.reset();
  return outcome;
}
