// The update exchange against servers that answer well, badly or not at
// all: only a whole reply with status 200 and a body within the limit
// counts, the deadline covers every read, and the GUI's events go on while
// it waits.
#include <gtest/gtest.h>

#include <wx/app.h>

#include "http_exchange.h"
#include "raw_server.h"
#include "shell_test_util.h"
#include "update_info.h"

namespace {

// One exchange as the tests see it: its outcome, and whatever the receiver was handed. A failed
// exchange can leave part of a body here, so the outcome has to be read first.
struct Result {
  HttpOutcome outcome;
  std::string body;
};

// Blocks until the exchange ends, joining the pieces of the body in the order they arrive. The
// default deadline of a minute is long enough that only tests passing a shorter one are about
// time.
Result Exchange(const std::string& address, std::size_t maxBody = 65536,
                std::chrono::milliseconds deadline = std::chrono::milliseconds(60000)) {
  HttpRequest request;
  request.address = address;
  request.userAgent = "tests";
  request.deadline = deadline;
  request.maxBody = maxBody;
  Result result;
  result.outcome = RunHttpExchange(request, [&](const char* data, std::size_t size) {
    // Appended, not assigned, since one body may come in several calls; returning true asks for
    // the next piece.
    result.body.append(data, size);
    return true;
  });
  return result;
}

// The server is a local of this call, so it stays up until the exchange has returned and each call
// starts with a fresh one.
Result Served(const std::string& reply, std::size_t maxBody = 65536) {
  RawServer server({reply});
  return Exchange("http://" + server.Host() + "/updates/x.json", maxBody);
}

// `head` comes without its last line end: the first CR LF ends its last line, the second is the
// empty line that closes the headers.
std::string Reply(const std::string& head, const std::string& body) {
  return head + "\r\n\r\n" + body;
}

// Words for the outcomes, so that a failed EXPECT_STREQ prints "no reply" against "ok" rather than
// bare numbers.
const char* Name(HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::kOk: return "ok";
    case HttpOutcome::kBadAddress: return "bad address";
    case HttpOutcome::kNoReply: return "no reply";
    case HttpOutcome::kBadBody: return "bad body";
    case HttpOutcome::kWriteFailed: return "write failed";
    case HttpOutcome::kCancelled: return "cancelled";
  }
  return "?";
}

}  // namespace

TEST(HttpExchange, AcceptsOnlyAWholeReplyOfStatus200) {
  // 70000 bytes are 4464 over the default limit of 65536, so the same body serves for the refusals
  // by size and for the run without a limit.
  const std::string big(70000, 'x');
  const struct {
    const char* what;
    std::string reply;
    HttpOutcome outcome;
    std::string body;
  } cases[] = {
      {"with its length", Reply("HTTP/1.0 200 OK\r\nContent-Length: 5", "hello"), HttpOutcome::kOk,
       "hello"},
      {"to the end of the connection", Reply("HTTP/1.1 200 OK", "abc"), HttpOutcome::kOk, "abc"},
      {"empty", Reply("HTTP/1.1 200 OK\r\nContent-Length: 0", ""), HttpOutcome::kOk, ""},
      {"bare line ends", "HTTP/1.0 200 OK\nContent-Length: 2\n\nhi", HttpOutcome::kOk, "hi"},
      {"not HTTP", Reply("HELLO THERE", "{\"MacOSX\": []}"), HttpOutcome::kNoReply, ""},
      {"a redirection", Reply("HTTP/1.1 301 Moved Permanently\r\nLocation: http://x/", "{}"),
       HttpOutcome::kNoReply, ""},
      {"a server error", Reply("HTTP/1.1 500 Oops", "{}"), HttpOutcome::kNoReply, ""},
      {"status 2000", Reply("HTTP/1.1 2000 OK", "{}"), HttpOutcome::kNoReply, ""},
      {"cut inside the headers", "HTTP/1.1 200 OK\r\nContent-Le", HttpOutcome::kNoReply, ""},
      {"a bad length", Reply("HTTP/1.1 200 OK\r\nContent-Length: -3", "abc"),
       HttpOutcome::kNoReply, ""},
      {"a coded body", Reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked", "3\r\nabc\r\n0\r\n\r\n"),
       HttpOutcome::kNoReply, ""},
      {"cut inside the body", Reply("HTTP/1.1 200 OK\r\nContent-Length: 100", "only ten.."),
       HttpOutcome::kBadBody, "only ten.."},
      {"too large by its length", Reply("HTTP/1.1 200 OK\r\nContent-Length: 70000", big),
       HttpOutcome::kBadBody, ""},
  };
  for (const auto& c : cases) {
    const Result result = Served(c.reply);
    EXPECT_STREQ(Name(result.outcome), Name(c.outcome)) << c.what;
    // Bodies are compared for accepted replies alone; after a failure the outcome is what counts.
    if (c.outcome == HttpOutcome::kOk) {
      EXPECT_EQ(result.body, c.body) << c.what;
    }
  }
  // Too large without a length: cut off at the limit.
  const Result large = Served(Reply("HTTP/1.1 200 OK", big));
  EXPECT_STREQ(Name(large.outcome), Name(HttpOutcome::kBadBody));
  // Without a declared length the excess shows only while reading, so some of the body may already
  // be delivered, but never more than the limit.
  EXPECT_LE(large.body.size(), 65536u);
  // No limit: the whole body.
  EXPECT_EQ(Served(Reply("HTTP/1.1 200 OK", big), 0).body, big);
}

TEST(HttpExchange, AsksWithOneGetOfThePath) {
  RawServer server({Reply("HTTP/1.0 200 OK", "{}")});
  HttpRequest request;
  request.address = "http://" + server.Host() + "/updates/version1x/vrmlat/remote_lat.json";
  request.userAgent = "wxWidgets 3.2.2 for VRM 1.8.1 on Linux";
  EXPECT_EQ(RunHttpExchange(request, [](const char*, std::size_t) { return true; }),
            HttpOutcome::kOk);
  // Compared byte for byte: a change to the order of the headers, their line ends or the HTTP
  // version fails here.
  EXPECT_EQ(server.LastRequest(),
            "GET /updates/version1x/vrmlat/remote_lat.json HTTP/1.0\r\nHost: " + server.Host() +
                "\r\nUser-Agent: wxWidgets 3.2.2 for VRM 1.8.1 on Linux\r\nAccept: */*\r\n"
                "Connection: close\r\n\r\n");
}

// The bad addresses are, in turn, another scheme, no host, a space in the host, a port above
// 65535, an empty port and a space in the path. A well-formed address that nobody answers must
// give a different outcome.
TEST(HttpExchange, AddressesAndServersThatAreNotThere) {
  for (const char* address : {"ftp://127.0.0.1/x", "http://", "http://a b/x", "http://host:99999/",
                              "http://host:/x", "http://127.0.0.1/a b"})
    EXPECT_STREQ(Name(Exchange(address).outcome), Name(HttpOutcome::kBadAddress)) << address;
  // Nothing listens on port 1.
  EXPECT_STREQ(Name(Exchange("http://127.0.0.1:1/x").outcome), Name(HttpOutcome::kNoReply));
}

TEST(HttpExchange, TheDeadlineCoversEveryReadWhileTheWindowGoesOn) {
  // A server that never answers, and one that drips its reply a byte at a
  // time: both end at the deadline, and events run meanwhile.
  RawServer silent({"", true});
  // At 200 ms a byte the 1019 bytes would take about 204 seconds, while 1500 ms lets through some
  // seven. Each read succeeds in time, so a timeout that started anew with every read would not
  // end this exchange.
  RawServer drip({Reply("HTTP/1.0 200 OK", std::string(1000, 'x')), false,
                  std::chrono::milliseconds(200)});
  for (RawServer* server : {&silent, &drip}) {
    bool ran = false;
    bool runningMeanwhile = false;
    // Queued before the exchange starts, and Exchange blocks, so this can have run by the checks
    // below only if the exchange handles events while it waits.
    wxTheApp->CallAfter([&] {
      ran = true;
      runningMeanwhile = IsHttpExchangeRunning();
    });
    const Result result = Exchange("http://" + server->Host() + "/x", 65536,
                                   std::chrono::milliseconds(1500));
    EXPECT_NE(result.outcome, HttpOutcome::kOk);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(runningMeanwhile);
    EXPECT_FALSE(IsHttpExchangeRunning());
  }
}

TEST(HttpExchange, CancelledFromAnEventWhileItWaits) {
  RawServer silent({"", true});
  // With no exchange running there is nothing to cancel, and the call says so.
  EXPECT_FALSE(CancelHttpExchange());
  // Runs from inside the exchange's own wait. The server stays silent, so without the cancel the
  // exchange would last until its one-minute deadline and end with another outcome.
  wxTheApp->CallAfter([] { EXPECT_TRUE(CancelHttpExchange()); });
  EXPECT_STREQ(Name(Exchange("http://" + silent.Host() + "/x").outcome),
               Name(HttpOutcome::kCancelled));
  EXPECT_FALSE(IsHttpExchangeRunning());
}

// The reply itself is whole and has status 200; the receiver's false alone turns it into a failed
// write.
TEST(HttpExchange, AReceiverThatRefusesEndsIt) {
  RawServer server({Reply("HTTP/1.0 200 OK", "abc")});
  HttpRequest request;
  request.address = "http://" + server.Host() + "/x";
  EXPECT_STREQ(Name(RunHttpExchange(request, [](const char*, std::size_t) { return false; })),
               Name(HttpOutcome::kWriteFailed));
}
