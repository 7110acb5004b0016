// One HTTP GET to the update server, run on a thread of its own while the
// GUI thread goes on dispatching events: the window repaints and answers
// input meanwhile. One deadline covers the whole exchange (name lookup,
// connection, request, every read); a reply counts only with the status 200,
// its headers complete and its body whole (the length the headers give, if
// they give one) and within the size limit. Everything the server sends is
// outside input and is read as such.
//
// Only one exchange runs at a time; the caller asks IsHttpExchangeRunning
// before it starts another. CancelHttpExchange ends the running one (the
// main window does so when it is closed).
#ifndef APP_HTTP_EXCHANGE_H
#define APP_HTTP_EXCHANGE_H

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

enum class HttpOutcome {
  kOk,
  kBadAddress,   // not "http://host[:port][/path]"
  kNoReply,      // no connection, no usable status line and headers, not 200, or time-out before the body
  kBadBody,      // the body cut off, over the size limit, or timed out
  kWriteFailed,  // the receiver of the body refused it
  kCancelled
};

struct HttpRequest {
  std::string address;
  std::string userAgent;
  std::chrono::milliseconds deadline{15000};
  // 0: no limit.
  std::size_t maxBody = 0;
};

// Runs the exchange and waits for it, dispatching the GUI's events. The
// body reaches receive in pieces, on the GUI thread, as it comes; a false
// answer ends the exchange with kWriteFailed. tick, when given, runs now
// and then while waiting (a progress bar).
HttpOutcome RunHttpExchange(const HttpRequest& request,
                            const std::function<bool(const char*, std::size_t)>& receive,
                            const std::function<void()>& tick = nullptr);

bool IsHttpExchangeRunning();
// Ends the running exchange with kCancelled; false when none runs.
bool CancelHttpExchange();

#endif  // APP_HTTP_EXCHANGE_H
