#include "nubo_decoded_images.h"

#include <string>
#include <unordered_map>
#include <utility>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stream.h>

namespace {

struct Decoded {
  std::string bytes;
  wxBitmap picture;
};

// Word images are a few hundred kilobytes at most; past this many bytes of
// files the store starts afresh.
const std::size_t kMostBytes = 8 * 1024 * 1024;

struct Store {
  std::unordered_map<wxString, Decoded, wxStringHash, wxStringEqual> byLocation;
  std::size_t bytes = 0;
};
Store* g_store = nullptr;

std::string ReadAll(wxInputStream& stream) {
  std::string bytes;
  char buffer[64 * 1024];
  while (stream.CanRead()) {
    stream.Read(buffer, sizeof buffer);
    const size_t got = stream.LastRead();
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

wxBitmap DecodeBytes(const std::string& bytes) {
  wxLogNull quiet;  // an undecodable file shows nothing and reports nothing
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  wxImage image;
  if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY, -1) || !image.IsOk()) return wxNullBitmap;
  return wxBitmap(image, wxBITMAP_SCREEN_DEPTH, 1.0);
}

}  // namespace

wxBitmap NuboDecodedImages::Decode(wxFSFile* file) {
  wxInputStream* stream = file ? file->GetStream() : nullptr;
  if (!stream) return wxNullBitmap;
  std::string bytes = ReadAll(*stream);
  if (g_store == nullptr) g_store = new Store();
  const wxString location = file->GetLocation();
  auto found = g_store->byLocation.find(location);
  if (found != g_store->byLocation.end() && found->second.bytes == bytes) return found->second.picture;
  const wxBitmap picture = DecodeBytes(bytes);
  // What did not decode is tried again: nothing is kept of it.
  if (!picture.IsOk()) return picture;
  if (found != g_store->byLocation.end()) {
    g_store->bytes -= found->second.bytes.size();
    g_store->byLocation.erase(found);
  }
  if (g_store->bytes + bytes.size() > kMostBytes) {
    g_store->byLocation.clear();
    g_store->bytes = 0;
  }
  g_store->bytes += bytes.size();
  g_store->byLocation.emplace(location, Decoded{std::move(bytes), picture});
  return picture;
}

void NuboDecodedImages::Forget() {
  delete g_store;
  g_store = nullptr;
}
