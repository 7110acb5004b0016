// The update check's fetching side: the record of one check, the request for
// the update description over HTTP and its reading. The description is a
// JSON object whose member "MacOSX" lists offers ({"uri", "version",
// "messages": {language: markup}, "updatefrom" or "upgradefrom": [versions]});
// an offer applies when its list holds the running version "1.8.1".
//
// The reply is untrusted: anything but the expected JSON offers nothing, and
// an offer whose "uri" is not a single "http://" address has no effect.
#ifndef APP_UPDATE_INFO_H
#define APP_UPDATE_INFO_H

#include <memory>
#include <string>

#include <wx/string.h>
#include <wx/timer.h>

class JSONReader;
class JSONValue;
class wxProgressDialog;

extern const char kRunningVersion[];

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
  std::string m_updateMessage;
  std::string m_upgradeMessage;
};

// "<toolkit version> for VRM 1.8.1 on <operating system>".
wxString MakeUserAgent();
// "http://" + host + the description's path (+ ".test" in test-feed mode).
std::string UpdateDescriptionAddress(const wxString& host, bool testFeed);
// Fetches the description from the update server (the application's
// setting) and reads it into the record. False on any failure or when
// nothing is offered. Unless silent, a progress dialog shows meanwhile.
bool FetchUpdateInfoFromServer(UpdateInfo& record, const std::string& language, bool silent);
// Reads the record's reply; true when an update or an upgrade applies.
bool ParseUpdateInfo(UpdateInfo& record, const std::string& language);

// The progress dialog of a running check; deleting the timer closes it.
class ProgDlgTimer : public wxTimer {
 public:
  ProgDlgTimer(const wxString& message, const wxString& title, int maximum);
  ~ProgDlgTimer() override;
  virtual void Update(int value);

 private:
  wxProgressDialog* m_pDialog;
};

#endif  // APP_UPDATE_INFO_H
