// The update check's fetching side: the record of one check, the request for
// the update description over HTTP and its reading. The description is a
// JSON object whose member "MacOSX" lists offers ({"uri", "version",
// "messages": {language: markup}, "updatefrom" or "upgradefrom": [versions]});
// an offer applies when its list holds the running version "1.8.1".
//
// The reply is untrusted: anything but the expected JSON offers nothing. An
// offer is taken only when everything of it that the user sees or the
// browser gets is sound (IsSoundOffer... below); one that is not makes the
// whole answer unreadable. The exchange runs while the window goes on
// (http_exchange.h), within kUpdateDeadline, and takes a description of at
// most kMaxUpdateDescription bytes; anything else is a failed check.
#ifndef APP_UPDATE_INFO_H
#define APP_UPDATE_INFO_H

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <wx/string.h>
#include <wx/timer.h>

class JSONReader;
class JSONValue;
class wxProgressDialog;

#include "http_exchange.h"

extern const char kRunningVersion[];
extern const std::chrono::milliseconds kUpdateDeadline;
extern const std::size_t kMaxUpdateDescription;

// How the last fetch into a record went: a failure is told apart from an
// answer that offers nothing. kUnreadable: the server answered, but with
// nothing this program can read (not UTF-8 or JSON, or an offer refused).
enum class UpdateFetch { kOffered, kNothingOffered, kFailed, kCancelled, kUnreadable };

// The longest offered version text and address, in characters.
extern const std::size_t kMaxOfferVersion;
extern const std::size_t kMaxOfferAddress;
// An offered version: printable ASCII (U+0020 to U+007E) of at most
// kMaxOfferVersion characters.
bool IsSoundOfferVersion(const std::string& version);
// An offered address: "http://" or "https://", a host part without a user
// part ("@"), at most kMaxOfferAddress characters, all of them printable
// ASCII other than the blank (U+0021 to U+007E).
bool IsSoundOfferAddress(const std::string& uri);
// An offer's message: UTF-8 without a control character other than newline
// and tab (a NUL would cut it short).
bool IsSoundOfferMessage(const std::string& message);

class UpdateInfo {
 public:
  UpdateInfo();
  ~UpdateInfo();
  UpdateInfo(const UpdateInfo&) = delete;
  UpdateInfo& operator=(const UpdateInfo&) = delete;

  // Back to the empty state: texts and flags cleared, reply and reader
  // deleted.
  void Reset();
  std::string GetVersion(bool isUpgrade) const;
  std::string GetURI(bool isUpgrade) const;

  std::string m_updateVersion;
  std::string m_upgradeVersion;
  std::string m_updateURI;
  std::string m_upgradeURI;
  wxString m_updateFileName;
  wxString m_upgradeFileName;
  JSONValue* m_pReply;    // owned
  JSONReader* m_pReader;  // owned
  bool m_updateAvailable;
  bool m_upgradeAvailable;
  // Its line breaks are line feeds, whatever ended the server's lines.
  std::string m_updateMessage;
  std::string m_upgradeMessage;
  UpdateFetch m_fetch;
  // The last fetch was watched by the user: it was not silent, or the user
  // asked for a check while it ran (JoinRunningUpdateCheck).
  bool m_watched;
};

// "<toolkit version> for VRM 1.8.1 on <operating system>".
wxString MakeUserAgent();
// "http://" + host + the description's path (+ ".test" in test-feed mode).
std::string UpdateDescriptionAddress(const wxString& host, bool testFeed);
// Fetches the description from the update server (the application's
// setting) and reads it into the record. False on any failure or when
// nothing is offered; the record's m_fetch tells which. Unless silent, a
// progress dialog shows meanwhile.
bool FetchUpdateInfoFromServer(UpdateInfo& record, const std::string& language, bool silent);
// A user's check asked for while a silent fetch waits joins it: the fetch
// shows its progress dialog from now on and its record is marked watched,
// so that its caller shows the result. False when no silent fetch runs.
bool JoinRunningUpdateCheck();
// One GET of the address on the update server (the User-Agent of
// MakeUserAgent, the deadline kUpdateDeadline); then a main window closed
// meanwhile goes.
HttpOutcome ExchangeWithUpdateServer(const std::string& address, std::size_t maxBody,
                                     const std::function<bool(const char*, std::size_t)>& receive,
                                     const std::function<void()>& tick = nullptr);
// Reads the record's reply; true when an update or an upgrade applies. False
// leaves no offer in the record; an applying offer that is not sound (above)
// makes it false with the record's m_fetch set to kUnreadable.
bool ParseUpdateInfo(UpdateInfo& record, const std::string& language);

// The progress dialog of a running check; deleting the timer closes it.
class ProgDlgTimer : public wxTimer {
 public:
  ProgDlgTimer(const wxString& message, const wxString& title, int maximum);
  ~ProgDlgTimer() override;
  virtual void Update(int value);
  // Each tick pulses the bar and brings the elapsed time up to date: the
  // window goes on while the check waits.
  void Notify() override;

 private:
  wxProgressDialog* m_pDialog;
};

#endif  // APP_UPDATE_INFO_H
