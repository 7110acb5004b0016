#include "help_book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/file.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

namespace {

// The viewer loads every file of a book as it is added, the project file,
// the contents and the index whole, and parses the first page at once; what
// a book may hold is bounded far above our own guide (18 files, nesting 7).
constexpr size_t kMostEntries = 10000;
constexpr size_t kMostProjectBytes = 1 << 20;

// Opens the book only when it is a regular file (through a symlink too): the
// open of a FIFO waits for a writer for good. Opened without waiting, then
// read as usual.
bool OpenRegularFile(const wxString& path, wxFile& file) {
  const int fd = ::open(path.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  file.Attach(fd);
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  return flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The highest number of closed pairs around one point of a file. Points are
// the places just after each start tag; a pair adds one to the points from
// its start tag to the last start tag before its end tag. A tree over the
// points with an addition per node keeps both the adding of a pair and the
// highest count logarithmic.
class NestingDepth {
 public:
  explicit NestingDepth(int points) {
    while (m_leaves < points) m_leaves *= 2;
    m_added.assign(2 * size_t(m_leaves), 0);
    m_highest.assign(2 * size_t(m_leaves), 0);
  }
  // Only the nodes a file's pairs reached are set back.
  void Clear() {
    for (size_t node : m_touched) m_added[node] = m_highest[node] = 0;
    m_touched.clear();
  }
  // One more pair around the points first..last.
  void AddPair(int first, int last) { Add(1, 0, m_leaves - 1, first, last); }
  int Highest() const { return m_highest[1]; }

 private:
  void Add(size_t node, int from, int to, int first, int last) {
    if (last < from || to < first) return;
    m_touched.push_back(node);
    if (first <= from && to <= last) {
      ++m_added[node];
      ++m_highest[node];
      return;
    }
    const int middle = from + (to - from) / 2;
    Add(2 * node, from, middle, first, last);
    Add(2 * node + 1, middle + 1, to, first, last);
    m_highest[node] = m_added[node] + std::max(m_highest[2 * node], m_highest[2 * node + 1]);
  }

  int m_leaves = 1;
  std::vector<size_t> m_touched;
  std::vector<int> m_added;
  std::vector<int> m_highest;
};

// Reads a page, contents or index file as the viewer pairs its tags: an end
// tag closes the nearest earlier start tag of its name still open (names in
// any case); tags never closed (li, param, meta) enclose nothing. The viewer
// descends once per level of such pairs and looks back over all earlier tags
// for each end tag, so it is given neither many tags nor deep nesting. Fed
// in pieces; stops counting once a limit is passed.
class MarkupScan {
 public:
  static constexpr size_t kMostTags = 20000;
  static constexpr int kMostNesting = 64;

  MarkupScan() : m_depth(int(kMostTags) + 1) {}

  void Reset() {
    m_state = kText;
    m_tags = 0;
    m_starts = 0;
    m_name.clear();
    m_open.clear();
    m_depth.Clear();
    m_failed = false;
  }

  // False once the text so far has passed a limit.
  bool Feed(const char* data, size_t size) {
    for (size_t i = 0; i < size && !m_failed; ++i) Step(data[i]);
    return !m_failed;
  }

 private:
  enum State { kText, kAfterOpen, kName, kRest };

  void Step(char c) {
    switch (m_state) {
      case kText:
        if (c == '<') m_state = kAfterOpen;
        break;
      case kAfterOpen:
        if (IsLetter(c) || c == '/') {
          m_end = c == '/';
          m_name.assign(m_end ? 0 : 1, Upper(c));
          m_state = kName;
          CountTag();
        } else if (c == '!' || c == '?') {
          m_state = kRest;
          CountTag();
        } else if (c != '<') {
          m_state = kText;
        }
        break;
      case kName:
        if (IsSpace(c) || c == '>' || c == '/') {
          NameRead();
          m_state = c == '>' ? kText : kRest;
        } else {
          m_name += Upper(c);
        }
        break;
      case kRest:
        if (c == '>') m_state = kText;
        break;
    }
  }

  void CountTag() {
    if (++m_tags > kMostTags) m_failed = true;
  }

  void NameRead() {
    if (m_name.empty()) return;
    if (!m_end) {
      m_open[m_name].push_back(m_starts++);
      return;
    }
    auto open = m_open.find(m_name);
    if (open == m_open.end() || open->second.empty()) return;
    const int start = open->second.back();
    open->second.pop_back();
    m_depth.AddPair(start, m_starts - 1);
    if (m_depth.Highest() > kMostNesting) m_failed = true;
  }

  State m_state = kText;
  size_t m_tags = 0;
  int m_starts = 0;
  bool m_end = false;
  std::string m_name;
  // The start tags still open, by name, nearest last.
  std::unordered_map<std::string, std::vector<int>> m_open;
  NestingDepth m_depth;
  bool m_failed = false;
};

bool EndsWithAny(const wxString& lowerName, std::initializer_list<const char*> suffixes) {
  for (const char* suffix : suffixes)
    if (lowerName.EndsWith(suffix)) return true;
  return false;
}

std::string Trimmed(const std::string& text) {
  size_t from = 0, to = text.size();
  while (from < to && IsSpace(text[from])) ++from;
  while (to > from && IsSpace(text[to - 1])) --to;
  return text.substr(from, to - from);
}

// The files a project names for the viewer to load: its contents, its
// index and its first page (without an anchor), in any section.
void AddNamedFiles(const std::string& project, std::vector<std::string>& named) {
  size_t from = 0;
  while (from < project.size()) {
    size_t end = project.find('\n', from);
    if (end == std::string::npos) end = project.size();
    const std::string line = project.substr(from, end - from);
    from = end + 1;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const wxString key = wxString::FromUTF8(Trimmed(line.substr(0, equals))).Lower();
    if (key != "contents file" && key != "index file" && key != "default topic") continue;
    std::string value = Trimmed(line.substr(equals + 1));
    value = value.substr(0, value.find('#'));
    if (!value.empty()) named.push_back(value);
  }
}

}  // namespace

HelpBookCheck CheckHelpBook(const wxString& path, size_t limit) {
  wxLogNull quiet;
  wxFile handle;
  if (!OpenRegularFile(path, handle)) return HelpBookCheck::kUnreadable;
  wxFileInputStream file(handle);
  if (!file.IsOk()) return HelpBookCheck::kUnreadable;
  wxZipInputStream zip(file);
  if (!zip.IsOk()) return HelpBookCheck::kUnreadable;
  std::vector<char> buffer(64 * 1024);
  size_t unpacked = 0;
  size_t entries = 0;
  int projects = 0;
  std::set<std::string> names;
  // Files of other names past the markup limits: refused only when the
  // project names them, for the viewer reads those as markup whatever
  // their names.
  std::set<std::string> overLimits;
  std::vector<std::string> named;
  MarkupScan scan;
  for (;;) {
    std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
    if (!entry) break;
    if (++entries > kMostEntries) return HelpBookCheck::kUnreadable;
    const std::string name = entry->GetInternalName().utf8_string();
    const wxString lower = entry->GetInternalName().Lower();
    // The viewer takes a cache file in the book for the contents it read
    // before, unchecked.
    if (lower.EndsWith(".cached")) return HelpBookCheck::kUnreadable;
    // The viewer loads every project at the root as a book of its own.
    const bool project = lower.EndsWith(".hhp") && name.find('/') == std::string::npos;
    if (project && ++projects > 1) return HelpBookCheck::kUnreadable;
    const bool markup = EndsWithAny(lower, {".hhc", ".hhk", ".htm", ".html"});
    names.insert(name);
    std::string projectText;
    bool withinLimits = true;
    scan.Reset();
    for (;;) {
      zip.Read(buffer.data(), buffer.size());
      const size_t read = zip.LastRead();
      unpacked += read;
      if (unpacked > limit) return HelpBookCheck::kTooLarge;
      if (read == 0) break;
      if (project) {
        if (projectText.size() + read > kMostProjectBytes) return HelpBookCheck::kUnreadable;
        projectText.append(buffer.data(), read);
      }
      if (withinLimits) {
        withinLimits = scan.Feed(buffer.data(), read);
        if (!withinLimits && markup) return HelpBookCheck::kUnreadable;
      }
    }
    // An entry ends cleanly only when its size and checksum came out right.
    if (zip.GetLastError() != wxSTREAM_EOF) return HelpBookCheck::kUnreadable;
    if (project) AddNamedFiles(projectText, named);
    if (!withinLimits) overLimits.insert(name);
  }
  // No more entries: the end of the zip's directory, not a read failure.
  if (zip.GetLastError() != wxSTREAM_EOF || projects != 1) return HelpBookCheck::kUnreadable;
  // Named files must be in the book: the viewer would read an absolute or
  // "file:" name from anywhere.
  for (const std::string& file : named)
    if (names.count(file) == 0 || overLimits.count(file) != 0) return HelpBookCheck::kUnreadable;
  return HelpBookCheck::kReadable;
}

wxString HelpBookRefusal(const wxString& path, HelpBookCheck check) {
  const wxString why = check == HelpBookCheck::kTooLarge
                           ? wxString::Format("unpacks to more than %u MB",
                                              static_cast<unsigned>(kHelpBookLimit >> 20))
                           : wxString("is missing or is not a readable help book");
  return "The User's Guide could not be opened: the file " + path + " " + why + ".";
}
