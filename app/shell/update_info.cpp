#include "update_info.h"

#include <sys/utsname.h>

#include <list>

#include <wx/progdlg.h>
#include <wx/utils.h>

#include "app_config.h"
#include "json_reader.h"
#include "json_value.h"
#include "string_func.h"
#include "vrm_app.h"
#include "vrm_frame.h"

const char kRunningVersion[] = "1.8.1";
const std::chrono::milliseconds kUpdateDeadline(15000);
const std::size_t kMaxUpdateDescription = 64 * 1024;

namespace {

const char kDescriptionPath[] = "/updates/version1x/vrmlat/remote_lat.json";

// One address the browser will be handed: "http://" and no blank or control
// character.
bool IsHttpAddress(const std::string& uri) {
  if (uri.compare(0, 7, "http://") != 0 || uri.size() == 7) return false;
  for (unsigned char c : uri)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

std::string ChooseMessage(const JSONValue* messages, const std::string& language) {
  const JSONValue* message = messages->getObjectValue(language);
  if (message == nullptr) message = messages->getObjectValue("en");
  if (message == nullptr) message = messages->getObjectValue(messages->getKeys().front());
  return message->getString();
}

wxString LastPiece(const std::string& uri) {
  std::list<std::string> pieces;
  splitString(uri, "/", pieces);
  return wxString::FromUTF8(pieces.back());
}

}  // namespace

UpdateInfo::UpdateInfo()
    : m_pReply(nullptr),
      m_pReader(nullptr),
      m_updateAvailable(false),
      m_upgradeAvailable(false),
      m_fetch(UpdateFetch::kNothingOffered) {}

UpdateInfo::~UpdateInfo() { Reset(); }

void UpdateInfo::Reset() {
  m_updateVersion.clear();
  m_upgradeVersion.clear();
  m_updateURI.clear();
  m_upgradeURI.clear();
  m_updateFileName.clear();
  m_upgradeFileName.clear();
  delete m_pReply;
  m_pReply = nullptr;
  delete m_pReader;
  m_pReader = nullptr;
  m_updateAvailable = false;
  m_upgradeAvailable = false;
  m_updateMessage.clear();
  m_upgradeMessage.clear();
  m_fetch = UpdateFetch::kNothingOffered;
}

std::string UpdateInfo::GetVersion(bool isUpgrade) const {
  return isUpgrade ? m_upgradeVersion : m_updateVersion;
}

std::string UpdateInfo::GetURI(bool isUpgrade) const {
  return isUpgrade ? m_upgradeURI : m_updateURI;
}

namespace {

// The toolkit's description of the system is the output of "uname -s -r
// -m", which it gets by starting that program: a process started at every
// start-up of this one. The same three fields come from the system call.
wxString OsDescription() {
  utsname names;
  if (uname(&names) != 0) return wxGetOsDescription();
  return wxString::Format("%s %s %s", names.sysname, names.release, names.machine);
}

}  // namespace

wxString MakeUserAgent() {
  return wxString::Format("%s for VRM %s on %s", wxVERSION_STRING, kRunningVersion,
                          OsDescription());
}

std::string UpdateDescriptionAddress(const wxString& host, bool testFeed) {
  std::string address = "http://" + host.utf8_string() + kDescriptionPath;
  if (testFeed) address += ".test";
  return address;
}

bool ParseUpdateInfo(UpdateInfo& record, const std::string& language) {
  const JSONValue* root = record.m_pReply;
  if (root == nullptr || root->getKind() != kJSONObject) return false;
  const JSONValue* offers = root->getObjectValue("MacOSX");
  if (offers == nullptr || offers->getKind() != kJSONList) return false;

  for (const JSONValue* entry : offers->getList()) {
    if (entry->getKind() != kJSONObject) continue;
    const JSONValue* messages = entry->getObjectValue("messages");
    if (!entry->hasKey("uri") || !entry->hasKey("version") || messages == nullptr ||
        messages->getKind() != kJSONObject || messages->getKeys().empty())
      return false;

    bool isUpgrade = false;
    const JSONValue* versions = entry->getObjectValue("updatefrom");
    if (versions == nullptr) {
      versions = entry->getObjectValue("upgradefrom");
      if (versions == nullptr) continue;
      isUpgrade = true;
    }
    bool matches = false;
    if (versions->getKind() == kJSONList) {
      for (const JSONValue* version : versions->getList()) {
        if (version->getKind() != kJSONString) return false;
        if (version->getString() == kRunningVersion) {
          matches = true;
          break;
        }
      }
    }
    if (!matches) continue;

    const std::string uri = entry->getObjectValue("uri")->getString();
    if (!IsHttpAddress(uri)) continue;
    const std::string version = entry->getObjectValue("version")->getString();
    const std::string message = ChooseMessage(messages, language);
    if (isUpgrade) {
      record.m_upgradeAvailable = true;
      record.m_upgradeURI = uri;
      record.m_upgradeVersion = version;
      record.m_upgradeMessage = message;
      record.m_upgradeFileName = LastPiece(uri);
    } else {
      record.m_updateAvailable = true;
      record.m_updateURI = uri;
      record.m_updateVersion = version;
      record.m_updateMessage = message;
      record.m_updateFileName = LastPiece(uri);
    }
  }
  return record.m_updateAvailable || record.m_upgradeAvailable;
}

HttpOutcome ExchangeWithUpdateServer(const std::string& address, std::size_t maxBody,
                                     const std::function<bool(const char*, std::size_t)>& receive,
                                     const std::function<void()>& tick) {
  HttpRequest request;
  request.address = address;
  request.userAgent = MakeUserAgent().utf8_string();
  request.deadline = kUpdateDeadline;
  request.maxBody = maxBody;
  const HttpOutcome outcome = RunHttpExchange(request, receive, tick);
  // A main window closed while the exchange ran waited for it to end.
  if (VRMFrame* frame = GetMainFrame()) frame->CloseIfAsked();
  return outcome;
}

bool FetchUpdateInfoFromServer(UpdateInfo& record, const std::string& language, bool silent) {
  record.Reset();
  record.m_pReader = new JSONReader();
  record.m_fetch = UpdateFetch::kFailed;
  VRMApp* app = GetApp();
  const std::string address = UpdateDescriptionAddress(UpdateServerHost(), app->m_testFeed);

  std::unique_ptr<ProgDlgTimer> progress;
  if (!silent)
    progress.reset(new ProgDlgTimer(
        "Now checking for update.  Please be patient, even if the progress bar below doesn't "
        "move for a while.",
        "Checking for update...", 100));
  app->Yield();

  std::string body;
  const HttpOutcome outcome =
      ExchangeWithUpdateServer(address, kMaxUpdateDescription, [&](const char* data, std::size_t size) {
        body.append(data, size);
        return true;
      });
  if (outcome != HttpOutcome::kOk) {
    record.Reset();
    record.m_fetch = outcome == HttpOutcome::kCancelled ? UpdateFetch::kCancelled
                                                        : UpdateFetch::kFailed;
    return false;
  }
  // What is not UTF-8 is no description.
  if (wxString::FromUTF8(body.data(), body.size()).empty() && !body.empty()) {
    record.Reset();
    record.m_fetch = UpdateFetch::kFailed;
    return false;
  }

  bool ok = false;
  record.m_pReply = record.m_pReader->parse(body, ok);
  if (!ok) {
    record.Reset();
    record.m_fetch = UpdateFetch::kFailed;
    return false;
  }
  progress.reset();
  const bool offered = ParseUpdateInfo(record, language);
  record.m_fetch = offered ? UpdateFetch::kOffered : UpdateFetch::kNothingOffered;
  return offered;
}

ProgDlgTimer::ProgDlgTimer(const wxString& message, const wxString& title, int maximum)
    : wxTimer(), m_pDialog(nullptr) {
  m_pDialog = new wxProgressDialog(title, message, maximum,
                                   reinterpret_cast<wxWindow*>(GetMainFrame()),
                                   wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_SMOOTH);
  m_pDialog->Pulse(wxEmptyString);
  Start(1000, wxTIMER_CONTINUOUS);
}

ProgDlgTimer::~ProgDlgTimer() {
  Stop();
  // Deleted at once, not at the next idle time: outside a running event loop
  // the dialog brings its own loop and makes it the active one, and must take
  // it down again before anything else (a modal dialog, or the yield that
  // would run a deferred deletion) runs on top of it.
  delete m_pDialog;
}

void ProgDlgTimer::Update(int value) { m_pDialog->Update(value, wxEmptyString); }
