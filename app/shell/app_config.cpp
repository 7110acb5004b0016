#include "app_config.h"
#include "utf8_text.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/base64.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>

const char kDefaultUpdateServer[] = "update.vormindel.org";

namespace {

// What the settings file is, tested as it is read.
enum class SettingsFile {
  kText,        // absent, a folder, or a file read whole
  kUnreadable,  // there, but it cannot be read: the file left alone
  kHoldsNul,    // read, but cut at its NUL bytes: the file left alone
};

class SettingsConfig;
SettingsConfig* g_config = nullptr;

// The program's configuration object: the toolkit's configuration read
// from the file, which an edit of the file made outside replaces whole
// (the object, which callers hold, stays). It notes the path of every key
// written to it (by the program, not by following the file), the only keys
// a save compares with the file. It never saves itself: FlushAppConfig does.
class SettingsConfig : public wxConfigBase {
 public:
  explicit SettingsConfig(std::unique_ptr<wxFileConfig> file) : file_(std::move(file)) {}
  ~SettingsConfig() override {
    if (g_config == this) g_config = nullptr;
  }
  wxFileConfig& File() { return *file_; }
  // Takes another reading of the file in place of this one, at its path.
  void Take(std::unique_ptr<wxFileConfig> file) {
    file->SetPath(file_->GetPath());
    file_ = std::move(file);
  }
  // Lower-case path ("/group/key") to the path as written.
  std::map<wxString, wxString> written;
  bool noting = true;

  void SetPath(const wxString& path) override { file_->SetPath(path); }
  const wxString& GetPath() const override { return file_->GetPath(); }
  bool GetFirstGroup(wxString& name, long& index) const override {
    return file_->GetFirstGroup(name, index);
  }
  bool GetNextGroup(wxString& name, long& index) const override {
    return file_->GetNextGroup(name, index);
  }
  bool GetFirstEntry(wxString& name, long& index) const override {
    return file_->GetFirstEntry(name, index);
  }
  bool GetNextEntry(wxString& name, long& index) const override {
    return file_->GetNextEntry(name, index);
  }
  size_t GetNumberOfEntries(bool recursive) const override {
    return file_->GetNumberOfEntries(recursive);
  }
  size_t GetNumberOfGroups(bool recursive) const override {
    return file_->GetNumberOfGroups(recursive);
  }
  bool HasGroup(const wxString& name) const override { return file_->HasGroup(name); }
  bool HasEntry(const wxString& name) const override { return file_->HasEntry(name); }
  bool Flush(bool) override { return true; }
  bool RenameEntry(const wxString& from, const wxString& to) override {
    return file_->RenameEntry(from, to);
  }
  bool RenameGroup(const wxString& from, const wxString& to) override {
    return file_->RenameGroup(from, to);
  }
  bool DeleteEntry(const wxString& key, bool groupIfEmpty) override {
    return file_->DeleteEntry(key, groupIfEmpty);
  }
  bool DeleteGroup(const wxString& key) override { return file_->DeleteGroup(key); }
  bool DeleteAll() override { return file_->DeleteAll(); }

 protected:
  // The file's reading never expands: this object does, as it is set to.
  bool DoReadString(const wxString& key, wxString* value) const override {
    return file_->Read(key, value);
  }
  bool DoReadLong(const wxString& key, long* value) const override {
    return file_->Read(key, value);
  }
  bool DoReadBinary(const wxString& key, wxMemoryBuffer* value) const override {
    return file_->Read(key, value);
  }
  bool DoWriteString(const wxString& key, const wxString& value) override {
    if (noting) {
      const wxString group = GetPath();
      const wxString path =
          key.StartsWith("/") ? key : (group == "/" ? wxString() : group) + "/" + key;
      written[path.Lower()] = path;
    }
    // A key the file marks with "!" is kept from writes: the toolkit's
    // warning about it would be a dialog (at exit one that keeps the process
    // running), where the program only leaves the key as the file has it.
    wxLogNull quiet;
    return file_->Write(key, value);
  }
  // Every value is written as the file's text, as the toolkit writes it.
  bool DoWriteLong(const wxString& key, long value) override {
    return DoWriteString(key, wxString::Format("%ld", value));
  }
  bool DoWriteBinary(const wxString& key, const wxMemoryBuffer& value) override {
    return DoWriteString(key, wxBase64Encode(value));
  }

 private:
  std::unique_ptr<wxFileConfig> file_;
};

// The file's bytes as last read or saved with the entries the program reads
// from them (lower-case paths, as the toolkit compares them).
std::string g_base;
std::map<wxString, wxString> g_baseEntries;
// What the program took of a key when it last read it (the file's value,
// or its default where the file held none), in the form a write of it
// gives, or what it last saved: a write of that again is no change of the
// program's, so it never undoes a line the file holds.
std::map<wxString, wxString> g_known;
// The settings file cannot be read now (or not in a form a save would
// keep): it is never written over, and the first save withheld is told to
// the user.
bool g_leaveFile = false;
bool g_readInPart = false;
bool g_toldLeft = false;
// Group headers walked to list entries, each costing its depth.
long g_headersWalked = 0;

SettingsFile ReadSettingsFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Without waiting: a FIFO with no writer would otherwise hold the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? SettingsFile::kText : SettingsFile::kUnreadable;
  SettingsFile kind = SettingsFile::kText;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    kind = SettingsFile::kUnreadable;
  } else if (S_ISREG(st.st_mode)) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) kind = SettingsFile::kUnreadable;
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    if (kind == SettingsFile::kText && bytes.find('\0') != std::string::npos)
      kind = SettingsFile::kHoldsNul;
  } else if (!S_ISDIR(st.st_mode)) {
    // A FIFO or a device: nothing a settings file can be.
    kind = SettingsFile::kUnreadable;
  }
  ::close(fd);
  if (kind == SettingsFile::kUnreadable) bytes.clear();
  return kind;
}

// One line of the file, its end ("\n", "\r\n", a lone "\r" as the
// toolkit also takes it, or none at the end) apart.
struct Line {
  std::string text;
  std::string end;
};

std::vector<Line> SplitLines(const std::string& bytes) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", start);
    Line line;
    if (end == std::string::npos) {
      line.text = bytes.substr(start);
      lines.push_back(line);
      break;
    }
    line.text = bytes.substr(start, end - start);
    line.end = bytes.compare(end, 2, "\r\n") == 0 ? "\r\n" : bytes.substr(end, 1);
    lines.push_back(line);
    start = end + line.end.size();
  }
  return lines;
}

// The file's text in UTF-8, line by line: a line in UTF-8 as it is, any
// other in Latin-1 (a hand edit in an older editor), each cut at a NUL.
std::string DecodeLines(const std::string& bytes) {
  std::string text;
  // A byte-order mark is no part of the first line.
  const bool marked = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  for (const Line& whole : SplitLines(marked ? bytes.substr(3) : bytes)) {
    const std::string line = whole.text.substr(0, whole.text.find('\0'));
    if (IsUTF8(line)) {
      text += line;
    } else {
      for (unsigned char c : line) {
        if (c < 0x80) {
          text += static_cast<char>(c);
        } else {
          text += static_cast<char>(0xC0 | (c >> 6));
          text += static_cast<char>(0x80 | (c & 0x3F));
        }
      }
    }
    text += whole.end;
  }
  return text;
}

// The file's entries as the program reads them.
std::unique_ptr<wxFileConfig> ParseSettings(const std::string& bytes) {
  const std::string text = DecodeLines(bytes);
  wxMemoryInputStream stream(text.data(), text.size());
  // The toolkit's reader asserts on some malformed lines (an entry without
  // a name) and then carries on; a damaged file must not show the assertion
  // dialog.
  wxAssertHandler_t handler = wxSetAssertHandler(nullptr);
  std::unique_ptr<wxFileConfig> config(new wxFileConfig(stream, wxConvUTF8));
  wxSetAssertHandler(handler);
  config->SetExpandEnvVars(false);
  return config;
}

// Every entry: its path ("/group/key") and its value as it stands.
typedef std::vector<std::pair<wxString, wxString>> Entries;

std::string ConfigText(wxFileConfig& config);

// The entries of the current group.
void CollectEntries(wxConfigBase& config, Entries& out) {
  const wxString group = config.GetPath() == "/" ? wxString() : config.GetPath();
  std::vector<wxString> names;
  wxString name;
  long index = 0;
  for (bool more = config.GetFirstEntry(name, index); more; more = config.GetNextEntry(name, index))
    if (name.Find('/') == wxNOT_FOUND) names.push_back(name);
  for (const wxString& entry : names) {
    wxString value;
    config.Read(entry, &value);
    out.emplace_back(group + "/" + entry, value);
  }
}

// The root's entries, then group by group as the group headers of the
// toolkit's text of the configuration name them (every group that holds an
// entry has one), each group once. A header is read as the toolkit's reader
// reads it: after the blanks it skips, a backslash keeping the next
// character. Setting a group's path costs its depth, so a walk down the
// tree, which sets the whole path at every level, would cost the square of
// a deeply nested header; this costs what the text's size costs.
Entries AllEntries(wxFileConfig& config) {
  const wxString path = config.GetPath();
  const bool expanding = config.IsExpandingEnvVars();
  config.SetExpandEnvVars(false);
  Entries entries;
  config.SetPath("/");
  std::set<wxString> seen{config.GetPath().Lower()};
  CollectEntries(config, entries);
  const std::string text = ConfigText(config);
  // The toolkit ends each of its lines with a line feed.
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = std::min(text.find('\n', start), text.size());
    const std::size_t bracket = std::min(text.find_first_of("[\n", start), end);
    if (bracket == end) continue;
    bool blank = true;
    if (bracket > start) {
      for (wxUniChar c : wxString::FromUTF8(&text[start], bracket - start))
        blank = blank && wxIsspace(c);
    }
    if (!blank) continue;
    std::string name;
    std::size_t i = bracket + 1;
    for (; i < end && text[i] != ']'; ++i) {
      if (text[i] == '\\' && ++i == end) break;
      name += text[i];
    }
    if (i == end) continue;
    ++g_headersWalked;
    config.SetPath("/" + wxString::FromUTF8(name));
    if (seen.insert(config.GetPath().Lower()).second) CollectEntries(config, entries);
  }
  config.SetExpandEnvVars(expanding);
  config.SetPath(path.empty() ? wxString("/") : path);
  return entries;
}

std::map<wxString, wxString> EntryMap(const Entries& entries) {
  std::map<wxString, wxString> map;
  for (const auto& entry : entries) map[entry.first.Lower()] = entry.second;
  return map;
}

// The program's own changes: entries whose value differs from the file as
// last read or saved. A value the program only writes again is none where
// the file holds the key (the entry goes back to the file's value); where
// the file holds none, it is written.
Entries PendingChanges() {
  Entries pending;
  if (g_config == nullptr) return pending;
  const wxString path = g_config->GetPath();
  const bool expanding = g_config->IsExpandingEnvVars();
  g_config->SetExpandEnvVars(false);
  g_config->noting = false;
  for (const auto& written : g_config->written) {
    wxString value;
    if (!g_config->HasEntry(written.second) || !g_config->Read(written.second, &value)) continue;
    const auto base = g_baseEntries.find(written.first);
    if (base != g_baseEntries.end() && base->second == value) continue;
    const auto known = g_known.find(written.first);
    if (base != g_baseEntries.end() && known != g_known.end() && known->second == value) {
      g_config->Write(written.second, base->second);
      continue;
    }
    pending.emplace_back(written.second, value);
  }
  g_config->noting = true;
  g_config->SetExpandEnvVars(expanding);
  g_config->SetPath(path.empty() ? wxString("/") : path);
  return pending;
}

void TakeFileState(SettingsFile kind) {
  g_leaveFile = kind != SettingsFile::kText;
  g_readInPart = kind == SettingsFile::kHoldsNul ||
                 (kind == SettingsFile::kUnreadable && !g_baseEntries.empty());
}

// The configuration object follows the file as it is now: an edit made
// outside the program is taken, with the program's unsaved changes kept on
// top. The file is read again whole, as at start: written into the
// toolkit's configuration entry by entry, a deeply nested group costs the
// square of its depth. A file that cannot be read now leaves the object as
// it is.
void FollowFile() {
  std::string bytes;
  const SettingsFile kind = ReadSettingsFile(AppConfigPath().utf8_string(), bytes);
  if (kind != SettingsFile::kUnreadable && bytes != g_base) {
    const Entries changes = PendingChanges();
    std::unique_ptr<wxFileConfig> file = ParseSettings(bytes);
    const Entries fileEntries = AllEntries(*file);
    for (const auto& change : changes) file->Write(change.first, change.second);
    g_config->Take(std::move(file));
    g_base = bytes;
    g_baseEntries = EntryMap(fileEntries);
  }
  TakeFileState(kind);
}

// The file's text as the toolkit writes it.
std::string ConfigText(wxFileConfig& config) {
  wxMemoryOutputStream buffer;
  config.Save(buffer, wxConvUTF8);
  std::string text(buffer.GetLength(), '\0');
  if (!text.empty()) buffer.CopyTo(&text[0], text.size());
  return text;
}

// The toolkit's unescaping of a group or key name: a backslash takes the
// next character as it is.
wxString UnescapedName(const wxString& text) {
  if (text.find('\\') == wxString::npos) return text;
  wxString name;
  for (wxString::const_iterator c = text.begin(); c != text.end(); ++c) {
    if (*c == '\\' && ++c == text.end()) break;
    name += *c;
  }
  return name;
}

// What a line is to the toolkit's reader, read as it reads it (blanks by
// the toolkit's own test, escapes, the group's path cleaned as the toolkit
// cleans it): a group header (its path, "a/b"), an entry (its key), or
// neither; names in lower case, as the toolkit compares them.
enum class LineKind { kOther, kGroup, kEntry };

LineKind ReadLine(const char* bytes, size_t size, bool keyWanted, wxString& name) {
  name.clear();
  bool ascii = true;
  for (size_t i = 0; i < size && ascii; ++i) ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
  // A line in ASCII, as most are, is read as it is; any other is decoded as
  // the program reads it.
  wxString decoded;
  if (!ascii) {
    const std::string line(bytes, size);
    decoded = IsUTF8(line) ? wxString::FromUTF8(line.data(), line.size())
                           : wxString(line.data(), wxConvISO8859_1, line.size());
    size = decoded.length();
  }
  auto at = [&](size_t i) -> wxUniChar { return ascii ? wxUniChar(bytes[i]) : decoded[i]; };
  auto part = [&](size_t from, size_t to) {
    return ascii ? wxString::FromAscii(bytes + from, to - from) : decoded.substr(from, to - from);
  };
  size_t i = 0;
  while (i < size && wxIsspace(at(i))) ++i;
  if (i == size || at(i) == ';' || at(i) == '#') return LineKind::kOther;
  const size_t start = i;
  if (at(i) == '[') {
    for (++i; i < size && at(i) != ']'; ++i)
      if (at(i) == '\\' && ++i == size) break;
    if (i >= size) return LineKind::kOther;
    const wxString group = UnescapedName(part(start + 1, i));
    if (group.find_first_of("/.") == wxString::npos) {
      name = group.Lower();
      return LineKind::kGroup;
    }
    wxArrayString parts;
    wxSplitPath(parts, "/" + group);
    for (const wxString& each : parts) name += (name.empty() ? "" : "/") + each;
    name.MakeLower();
    return LineKind::kGroup;
  }
  for (; i < size && at(i) != '='; ++i)
    if (at(i) == '\\' && ++i == size) break;
  const size_t keyEnd = i;
  while (i < size && wxIsspace(at(i))) ++i;
  if (i >= size || at(i) != '=') return LineKind::kOther;
  // An entry's key is left unread where the group is of no interest.
  if (!keyWanted) return LineKind::kEntry;
  wxString key = part(start, keyEnd);
  key = UnescapedName(key.Trim());
  // A leading "!" marks a key the toolkit keeps from writes; it is no part
  // of the name.
  if (key.StartsWith("!")) key.erase(0, 1);
  name = key.Lower();
  return key.empty() ? LineKind::kOther : LineKind::kEntry;
}

// The toolkit's own lines for one entry: its group's header (none at the
// root) and the entry, escaped as the toolkit escapes them. A nested group
// comes after the headers of the groups it is in, its own header last.
void ToolkitLines(const wxString& path, const wxString& value, std::string& header,
                  std::string& entry) {
  wxMemoryInputStream nothing("", 0);
  wxFileConfig config(nothing, wxConvUTF8);
  config.Write(path, value);
  std::vector<Line> lines = SplitLines(ConfigText(config));
  header = lines.size() > 1 ? lines[lines.size() - 2].text : std::string();
  entry = lines.empty() ? std::string() : lines.back().text;
}

// Each line of the file as [start, end of its text, start of the next line).
struct Span {
  size_t start, textEnd, next;
};

// Where a change goes: the lines of its key in its group, and the last
// entry and header of its group (-1: none).
struct Place {
  wxString path, group, key;
  std::string header, entry;
  std::vector<long> keyLines;
  long lastEntry = -1, lastHeader = -1;
  // The line the toolkit reads of the key (-1: none).
  long match = -1;
};

// Appends the file's lines to text, each with its end, the text of some
// replaced (by line number); after each line, then is called with it.
void AppendLines(const std::string& bytes, const std::vector<Span>& lines,
                 const std::map<long, std::string>& replaced, std::string& text,
                 const std::function<void(long)>& then = nullptr) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto line = replaced.find(static_cast<long>(i));
    if (line == replaced.end())
      text.append(bytes, lines[i].start, lines[i].textEnd - lines[i].start);
    else
      text += line->second;
    text.append(bytes, lines[i].textEnd, lines[i].next - lines[i].textEnd);
    if (then) then(static_cast<long>(i));
  }
}

// Of a key given on several lines of its group the toolkit reads neither
// simply the first nor the last (a line marked "!" counts apart, and among
// equal names its lookup picks one by its own order). So the toolkit is
// asked: it reads the file with the value of each such line made the
// line's number, and the number it gives is the line. Each such line keeps
// its key as written (and so what the toolkit makes of it: a key that reads
// as one of the program's is ASCII, read alike as UTF-8 or Latin-1).
void FindLinesRead(const std::string& bytes, size_t first, const std::vector<Span>& lines,
                   std::vector<Place>& places) {
  std::map<long, std::string> numbered;
  for (const Place& place : places) {
    if (place.keyLines.size() < 2) continue;
    for (const long i : place.keyLines) {
      const Span& line = lines[i];
      size_t equals = line.start;
      for (; equals < line.textEnd && bytes[equals] != '='; ++equals)
        if (bytes[equals] == '\\' && ++equals == line.textEnd) break;
      if (equals >= line.textEnd) continue;
      numbered[i] = bytes.substr(line.start, equals + 1 - line.start) + "line" + std::to_string(i);
    }
  }
  if (numbered.empty()) return;
  std::string probe(bytes, 0, first);
  AppendLines(bytes, lines, numbered, probe);
  const std::unique_ptr<wxFileConfig> file = ParseSettings(probe);
  for (Place& place : places) {
    if (place.keyLines.size() < 2) continue;
    wxString value, digits;
    unsigned long number = 0;
    const bool read = file->Read(place.path, &value) && value.StartsWith("line", &digits) &&
                      digits.ToULong(&number);
    place.match = read && std::count(place.keyLines.begin(), place.keyLines.end(),
                                     static_cast<long>(number)) != 0
                      ? static_cast<long>(number)
                      : place.keyLines.back();
  }
}

// The file with the changes written into it line by line: the line of a
// changed key is replaced (the one the toolkit reads), a new key goes after
// the last entry of its group, a new group at the end. A new line ends as
// the line it follows, so that it never joins a line end after it into
// another (a lone CR and a line feed into one CR LF). Every other line
// stays as it is, byte for byte, and so does a byte-order mark.
std::string MergeChanges(const std::string& bytes, const Entries& changes) {
  std::vector<Place> places(changes.size());
  for (size_t c = 0; c < changes.size(); ++c) {
    const wxString& path = changes[c].first;
    const int slash = path.Find('/', true);
    places[c].path = path;
    places[c].group = path.Left(slash).Mid(1).Lower();
    places[c].key = path.Mid(slash + 1).Lower();
    ToolkitLines(path, changes[c].second, places[c].header, places[c].entry);
  }
  const size_t first = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  std::vector<Span> lines;
  for (size_t start = first; start < bytes.size();) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    const size_t next =
        end == bytes.size() ? end : end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    lines.push_back(Span{start, end, next});
    start = next;
  }
  // The group the lines are in (the root first), and whether it is one of
  // a change's.
  wxString group;
  bool wanted = false;
  for (const Place& place : places) wanted = wanted || place.group.empty();
  for (size_t i = 0; i < lines.size(); ++i) {
    wxString name;
    const LineKind kind =
        ReadLine(bytes.data() + lines[i].start, lines[i].textEnd - lines[i].start, wanted, name);
    if (kind == LineKind::kGroup) {
      group = name;
      wanted = false;
      for (const Place& place : places) wanted = wanted || group == place.group;
    }
    if (kind == LineKind::kOther) continue;
    for (Place& place : places) {
      if (group != place.group) continue;
      if (kind == LineKind::kGroup) place.lastHeader = static_cast<long>(i);
      if (kind != LineKind::kEntry) continue;
      place.lastEntry = static_cast<long>(i);
      if (name == place.key) place.keyLines.push_back(static_cast<long>(i));
    }
  }
  for (Place& place : places)
    if (place.keyLines.size() == 1) place.match = place.keyLines.front();
  FindLinesRead(bytes, first, lines, places);
  // The end of a new line after line i: that line's, or where it has none
  // (the file's last line) the nearest above; before the first line, the
  // first line's end.
  auto endAfter = [&](long i) -> std::string {
    for (i = std::max(i, 0L); i >= 0 && static_cast<size_t>(i) < lines.size(); --i)
      if (lines[i].textEnd < lines[i].next)
        return bytes.substr(lines[i].textEnd, lines[i].next - lines[i].textEnd);
    return "\n";
  };
  const long lastLine = static_cast<long>(lines.size()) - 1;
  // What goes in place of a line, and after it (-1: before the first).
  std::map<long, std::string> replaced, after;
  // New groups at the end, each with its header once.
  std::map<wxString, std::string> newGroups;
  std::string atEnd;
  for (const Place& place : places) {
    const long last = place.lastEntry >= 0 ? place.lastEntry : place.lastHeader;
    if (place.match >= 0) {
      replaced[place.match] = place.entry;
    } else if (last >= 0 || place.group.empty()) {
      after[last] += place.entry + endAfter(last);
    } else if (newGroups.count(place.group) == 0) {
      newGroups[place.group] =
          place.header + endAfter(lastLine) + place.entry + endAfter(lastLine);
    } else {
      newGroups[place.group] += place.entry + endAfter(lastLine);
    }
  }
  for (const auto& group : newGroups) atEnd += group.second;
  std::string text;
  text.reserve(bytes.size() + atEnd.size() + 256);
  text.append(bytes, 0, first);
  // New lines; a last line without an end gets one before them.
  bool ended = true;
  auto add = [&](const std::string& added) {
    if (added.empty()) return;
    if (!ended) text += endAfter(lastLine);
    text += added;
    ended = true;
  };
  auto addAfter = [&](long line) {
    const auto added = after.find(line);
    if (added != after.end()) add(added->second);
  };
  addAfter(-1);
  AppendLines(bytes, lines, replaced, text, [&](long i) {
    ended = lines[i].textEnd < lines[i].next;
    addAfter(i);
  });
  add(atEnd);
  return text;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Tells the user about the settings file when the event loop next has time.
// At exit the loop has ended and nothing is shown.
void SayAboutSettings(const wxString& text) {
  if (wxTheApp == nullptr) return;
  wxTheApp->CallAfter([text] {
    wxMessageBox(text, "Settings not saved", wxOK | wxICON_WARNING,
                 wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr);
  });
}

// Once per run: the settings cannot be saved.
void SaySettingsNotSaved(const wxString& path) {
  static bool said = false;
  if (said) return;
  said = true;
  SayAboutSettings("Your settings cannot be saved: the program could not write the file " + path +
                   ".\nThey will be lost when the program ends.");
}

// Once per settings object (once per run): the file is left as it is.
void SaySettingsNotRead(const wxString& path) {
  if (g_toldLeft) return;
  g_toldLeft = true;
  SayAboutSettings("Your settings could not be read: the program could not read the file " + path +
                   (g_readInPart ? ".\nIt uses what it could read of them for now and leaves the "
                                   "file as it is."
                                 : ".\nIt uses its default settings for now and leaves the file "
                                   "as it is."));
}

// The file a save replaces: the path with its symbolic links followed, each
// read as it stands (a relative target taken from its link's folder), so
// that a dangling link names the file to make. False for a loop.
bool FileBehindLinks(const std::string& path, std::string& file) {
  std::string current = path;
  // As many links as the system itself follows.
  for (int links = 0; links <= 40; ++links) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      file = current;
      return true;
    }
    char target[4096];
    const ssize_t n = ::readlink(current.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return false;
    const std::string link(target, static_cast<size_t>(n));
    const std::string::size_type slash = current.rfind('/');
    current = link[0] == '/' || slash == std::string::npos ? link
                                                            : current.substr(0, slash + 1) + link;
  }
  return false;
}

// The folder a file is in, as a path.
std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// Does nothing: its signal only breaks a wait for a lock.
void BreakWait(int) {}

long MonotonicMilliseconds() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// The clock a save's wait for the lock reads (tests put theirs in).
long (*g_lockClock)() = MonotonicMilliseconds;

// Takes the lock on fd, waiting at most that long: a lock that another
// process holds longer is no save of this program's (a save holds it for
// the moment of its write), and any local user who can open the folder can
// take it. The call waits in the system, as a waiter the system lists, and
// a timer signal sent to this thread alone breaks the wait every tenth of
// a second to look at the clock.
bool LockWithin(int fd, long milliseconds) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK && errno != EINTR) return false;
  const int signal = SIGURG;  // ignored by default: a late one does nothing
  struct sigaction breaking = {};
  breaking.sa_handler = BreakWait;  // without SA_RESTART: the wait ends
  sigemptyset(&breaking.sa_mask);
  struct sigaction old;
  if (::sigaction(signal, &breaking, &old) != 0) return false;
  sigset_t mask, oldMask;
  sigemptyset(&mask);
  sigaddset(&mask, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &mask, &oldMask);
  struct sigevent event = {};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = signal;
  event._sigev_un._tid = ::gettid();
  timer_t timer;
  bool locked = false;
  const struct itimerspec tenth = {{0, 100000000}, {0, 100000000}};
  if (::timer_create(CLOCK_MONOTONIC, &event, &timer) == 0) {
    const long start = g_lockClock();
    auto waited = [start] { return g_lockClock() - start; };
    if (::timer_settime(timer, 0, &tenth, nullptr) == 0) {
      while (!(locked = ::flock(fd, LOCK_EX) == 0) && errno == EINTR && waited() < milliseconds) {
      }
    }
    // A signal still due is taken on the way back from this call.
    ::timer_delete(timer);
  }
  ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  ::sigaction(signal, &old, nullptr);
  return locked;
}

// One save at a time among the program's instances: a save reads, merges and
// replaces the settings file holding an advisory lock on the folder it is
// in (the folder stays while the file is replaced), so that another
// instance saving at the same moment waits and then reads what this one
// wrote. Where the folder cannot be locked within two seconds, the save
// goes on without: it still replaces the file whole.
class SaveLock {
 public:
  explicit SaveLock(const std::string& linkedPath) {
    std::string path;
    if (!FileBehindLinks(linkedPath, path)) return;
    fd_ = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) LockWithin(fd_, 2000);
  }
  ~SaveLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

wxConfigBase* AppConfig() {
  wxLogNull quiet;
  wxConfigBase* current = wxConfigBase::Get(false);
  if (current != nullptr && current == g_config) {
    FollowFile();
    return g_config;
  }
  // A configuration of the program's own, read from the file line by line;
  // one made elsewhere gives way to it, never saving itself.
  if (current != nullptr) {
    if (wxFileConfig* other = dynamic_cast<wxFileConfig*>(current)) other->DisableAutoSave();
    delete wxConfigBase::Set(nullptr);
  }
  std::string bytes;
  const SettingsFile kind = ReadSettingsFile(AppConfigPath().utf8_string(), bytes);
  std::unique_ptr<SettingsConfig> config(new SettingsConfig(ParseSettings(bytes)));
  config->SetExpandEnvVars(true);
  g_base = bytes;
  g_baseEntries = EntryMap(AllEntries(config->File()));
  g_known.clear();
  g_toldLeft = false;
  TakeFileState(kind);
  g_config = config.release();
  wxConfigBase::Set(g_config);
  return g_config;
}

long AppConfigHeadersWalked() { return g_headersWalked; }

void SetAppConfigLockClock(long (*clock)()) {
  g_lockClock = clock != nullptr ? clock : MonotonicMilliseconds;
}

wxString AppConfigPath() {
  return wxFileConfig::GetLocalFileName(wxTheApp != nullptr ? wxTheApp->GetAppName()
                                                             : wxString("VormindelLatinApp"));
}

bool ReplaceFileWhole(const std::string& linkedPath, const std::string& text) {
  // A link stays a link: the file it leads to is replaced.
  std::string path;
  if (!FileBehindLinks(linkedPath, path)) return false;
  // A file the user made read-only is left as it is, also where the folder
  // would let a rename replace it (or the user may write anything).
  struct stat old;
  const bool there = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (there && (::access(path.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0)) return false;
  // Beside the file, so that the rename stays on one file system.
  std::string temp = path + "XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  temp.assign(name.data());
  // The file keeps its permissions; a new one gets what the umask allows,
  // as any file the program creates.
  mode_t mode;
  if (there) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return true;
  }
  ::unlink(temp.c_str());
  return false;
}

bool FlushAppConfig(wxConfigBase* config) {
  wxLogNull quiet;
  if (config != g_config || wxConfigBase::Get(false) != g_config) return config->Flush(false);
  const wxString path = AppConfigPath();
  // Nothing to save takes no lock.
  FollowFile();
  if (PendingChanges().empty()) return true;
  const SaveLock lock(path.utf8_string());
  // From the file as it is now (another instance may have saved meanwhile),
  // with the program's changes on top.
  FollowFile();
  const Entries changes = PendingChanges();
  if (changes.empty()) return true;
  if (g_leaveFile) {
    SaySettingsNotRead(path);
    return false;
  }
  std::string text = MergeChanges(g_base, changes);
  if (!ReplaceFileWhole(path.utf8_string(), text)) {
    SaySettingsNotSaved(path);
    return false;
  }
  // The merge puts each change on the line the toolkit reads, so the file
  // now reads as before with the changes: nothing to read again.
  for (const auto& change : changes) {
    g_baseEntries[change.first.Lower()] = change.second;
    g_known[change.first.Lower()] = change.second;
  }
  g_base = std::move(text);
  return true;
}

namespace {

// The key's path as the toolkit's group path with the key: "/group/key".
wxString EntryPath(wxConfigBase* config, const wxString& key) {
  if (key.StartsWith("/")) return key;
  const wxString group = config->GetPath();
  return (group == "/" ? wxString() : group) + "/" + key;
}

// The entry under key: as read (value) and as it stands in the file (raw),
// which a write of it again gives.
bool ReadEntry(wxConfigBase* config, const wxString& key, wxString& value, wxString& raw) {
  wxLogNull quiet;
  if (!config->HasEntry(key)) return false;
  // A group of that name, or an entry the toolkit cannot read, is missing.
  if (config->GetEntryType(key) == wxConfigBase::Type_Unknown) return false;
  wxString text;
  if (!config->Read(key, &text)) return false;
  value = text;
  const bool expanding = config->IsExpandingEnvVars();
  config->SetExpandEnvVars(false);
  config->Read(key, &raw);
  config->SetExpandEnvVars(expanding);
  return true;
}

// The program took this value of the key (the file's, or its default).
void Know(wxConfigBase* config, const wxString& key, const wxString& value) {
  if (config == g_config) g_known[EntryPath(config, key).Lower()] = value;
}

}  // namespace

bool ReadConfigString(wxConfigBase* config, const wxString& key, wxString& value) {
  wxString raw;
  const bool found = ReadEntry(config, key, value, raw);
  Know(config, key, found ? raw : value);
  return found;
}

bool ReadConfigBool(wxConfigBase* config, const wxString& key, bool& value) {
  wxString text, raw;
  bool found = ReadEntry(config, key, text, raw);
  text.Trim(true).Trim(false);
  if (found && (text == "1" || text.IsSameAs("true", false)))
    value = true;
  else if (found && (text == "0" || text.IsSameAs("false", false)))
    value = false;
  else
    found = false;
  // As the toolkit writes the value taken, so that "true" or a value read
  // as missing, written again, is no change.
  Know(config, key, value ? "1" : "0");
  return found;
}

namespace {

// Letters, digits, dots and hyphens, then optionally ":" and a port; no
// path, user or scheme can ride in on the setting.
bool IsHostSetting(const wxString& host) {
  if (host.empty() || host.length() > 255) return false;
  const int colon = host.Find(':');
  const wxString name = colon == wxNOT_FOUND ? host : host.Left(colon);
  if (name.empty()) return false;
  for (wxUniChar c : name) {
    if (!(wxIsalnum(c) && c.IsAscii()) && c != '.' && c != '-') return false;
  }
  if (colon == wxNOT_FOUND) return true;
  const wxString port = host.Mid(colon + 1);
  unsigned long number = 0;
  return !port.empty() && port.IsNumber() && port.ToULong(&number) && number > 0 &&
         number < 65536;
}

}  // namespace

wxString UpdateServerHost() {
  wxConfigBase* config = AppConfig();
  const wxString oldPath = config->GetPath();
  config->SetPath("/Update/");
  wxString host;
  const bool found = ReadConfigString(config, "Server", host);
  config->SetPath(oldPath);
  if (found && IsHostSetting(host)) return host;
  return kDefaultUpdateServer;
}
