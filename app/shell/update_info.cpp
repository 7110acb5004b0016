#include "update_info.h"

#include <sys/utsname.h>

#include <algorithm>
#include <list>

#include <wx/progdlg.h>
#include <wx/utils.h>

#include "app_config.h"
#include "json_reader.h"
#include "json_value.h"
#include "string_func.h"
#include "utf8_text.h"
#include "vrm_app.h"
#include "vrm_frame.h"

const char kRunningVersion[] = "1.8.1";
const std::chrono::milliseconds kUpdateDeadline(15000);
const std::size_t kMaxUpdateDescription = 64 * 1024;
const std::size_t kMaxOfferVersion = 64;
const std::size_t kMaxOfferAddress = 2048;

namespace {

const char kDescriptionPath[] = "/updates/version1x/vrmlat/remote_lat.json";

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Only printable ASCII: any other character can pass for something it is
// not (a no-break space for a line break, a full-width letter for a plain
// one, a direction mark reversing the text around it), and a server that
// means an address with such characters sends it percent-encoded.
bool IsPrintableASCII(const std::string& text, unsigned char lowest) {
  for (unsigned char c : text)
    if (c < lowest || c > '~') return false;
  return true;
}

}  // namespace

bool IsSoundOfferVersion(const std::string& version) {
  return version.size() <= kMaxOfferVersion && IsPrintableASCII(version, ' ');
}

bool IsSoundOfferAddress(const std::string& uri) {
  if (uri.size() > kMaxOfferAddress || !IsPrintableASCII(uri, '!')) return false;
  std::size_t start;
  if (uri.compare(0, 7, "http://") == 0)
    start = 7;
  else if (uri.compare(0, 8, "https://") == 0)
    start = 8;
  else
    return false;
  // The host part ends at the path, the query or the fragment; a user part
  // ("user@") would let the address show one host and open another.
  const std::size_t end = std::min(uri.find_first_of("/?#", start), uri.size());
  const std::string host = uri.substr(start, end - start);
  return !host.empty() && host.find('@') == std::string::npos;
}

bool IsSoundOfferMessage(const std::string& message) {
  std::u32string characters;
  if (!DecodeUTF8(message, characters)) return false;
  for (char32_t c : characters)
    if (IsControl(c) && c != '\n' && c != '\t') return false;
  return true;
}

namespace {

// The message in the language, else in "en", else the first by name; null
// when that member is not a string.
const JSONValue* ChooseMessage(const JSONValue* messages, const std::string& language) {
  const JSONValue* message = messages->getObjectValue(language);
  if (message == nullptr) message = messages->getObjectValue("en");
  if (message == nullptr) message = messages->getObjectValue(messages->getKeys().front());
  return message->getKind() == kJSONString ? message : nullptr;
}

// The message's line breaks as line feeds: a server may end its lines in
// CR LF or a lone CR.
std::string WithLineFeeds(const std::string& text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      lines += text[i];
      continue;
    }
    lines += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return lines;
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
      m_fetch(UpdateFetch::kNothingOffered),
      m_watched(false) {}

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

namespace {

// No offer of either kind in the record.
void ForgetOffers(UpdateInfo& record) {
  record.m_updateAvailable = record.m_upgradeAvailable = false;
  record.m_updateURI.clear();
  record.m_upgradeURI.clear();
  record.m_updateVersion.clear();
  record.m_upgradeVersion.clear();
  record.m_updateMessage.clear();
  record.m_upgradeMessage.clear();
  record.m_updateFileName.clear();
  record.m_upgradeFileName.clear();
}

bool ReadOffers(UpdateInfo& record, const std::string& language) {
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

    // What the user is shown and the browser is given must be sound, or the
    // whole answer is not taken.
    const JSONValue* uriValue = entry->getObjectValue("uri");
    const JSONValue* versionValue = entry->getObjectValue("version");
    const JSONValue* messageValue = ChooseMessage(messages, language);
    const std::string message =
        messageValue != nullptr ? WithLineFeeds(messageValue->getString()) : std::string();
    if (uriValue->getKind() != kJSONString || versionValue->getKind() != kJSONString ||
        messageValue == nullptr || !IsSoundOfferAddress(uriValue->getString()) ||
        !IsSoundOfferVersion(versionValue->getString()) || !IsSoundOfferMessage(message)) {
      record.m_fetch = UpdateFetch::kUnreadable;
      return false;
    }
    const std::string uri = uriValue->getString();
    const std::string version = versionValue->getString();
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

}  // namespace

bool ParseUpdateInfo(UpdateInfo& record, const std::string& language) {
  // A description that offers nothing as a whole leaves nothing of an
  // earlier entry's offer behind, for the offer to take up.
  if (ReadOffers(record, language)) return true;
  ForgetOffers(record);
  return false;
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

namespace {

// The silent fetch under way, and whether a user has joined it.
bool g_silentFetchRunning = false;
bool g_silentFetchJoined = false;

std::unique_ptr<ProgDlgTimer> NewCheckProgress() {
  return std::unique_ptr<ProgDlgTimer>(new ProgDlgTimer(
      "Now checking for update.  Please be patient, even if the progress bar below doesn't "
      "move for a while.",
      "Checking for update...", 100));
}

bool FetchAndRead(UpdateInfo& record, const std::string& language, bool silent) {
  record.Reset();
  record.m_pReader = new JSONReader();
  record.m_fetch = UpdateFetch::kFailed;
  VRMApp* app = GetApp();
  const std::string address = UpdateDescriptionAddress(UpdateServerHost(), app->m_testFeed);

  std::unique_ptr<ProgDlgTimer> progress;
  if (!silent) progress = NewCheckProgress();
  app->Yield();

  std::string body;
  const HttpOutcome outcome = ExchangeWithUpdateServer(
      address, kMaxUpdateDescription,
      [&](const char* data, std::size_t size) {
        body.append(data, size);
        return true;
      },
      [&] {
        // A user who asked for a check meanwhile sees this one's progress.
        if (progress == nullptr && g_silentFetchJoined) progress = NewCheckProgress();
      });
  if (outcome != HttpOutcome::kOk) {
    record.Reset();
    record.m_fetch = outcome == HttpOutcome::kCancelled ? UpdateFetch::kCancelled
                                                        : UpdateFetch::kFailed;
    return false;
  }
  // The server answered: from here on a failure is an answer that could not
  // be read. What is not UTF-8 (or is nothing at all) is no description.
  if (body.empty() || wxString::FromUTF8(body.data(), body.size()).empty()) {
    record.Reset();
    record.m_fetch = UpdateFetch::kUnreadable;
    return false;
  }

  bool ok = false;
  record.m_pReply = record.m_pReader->parse(body, ok);
  if (!ok) {
    record.Reset();
    record.m_fetch = UpdateFetch::kUnreadable;
    return false;
  }
  progress.reset();
  record.m_fetch = UpdateFetch::kNothingOffered;
  const bool offered = ParseUpdateInfo(record, language);
  if (offered) record.m_fetch = UpdateFetch::kOffered;
  return offered;
}

}  // namespace

bool JoinRunningUpdateCheck() {
  if (!g_silentFetchRunning) return false;
  g_silentFetchJoined = true;
  return true;
}

bool FetchUpdateInfoFromServer(UpdateInfo& record, const std::string& language, bool silent) {
  if (silent) {
    g_silentFetchRunning = true;
    g_silentFetchJoined = false;
  }
  const bool offered = FetchAndRead(record, language, silent);
  record.m_watched = !silent || g_silentFetchJoined;
  if (silent) g_silentFetchRunning = g_silentFetchJoined = false;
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

void ProgDlgTimer::Notify() { m_pDialog->Pulse(wxEmptyString); }
