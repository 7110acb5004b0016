#include "nubo_decoded_images.h"

#include <map>
#include <tuple>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/stream.h>

namespace {

struct FileIdentity {
  wxString location;
  wxLongLong modified;  // milliseconds
  wxFileOffset length;
  bool operator<(const FileIdentity& other) const {
    return std::tie(location, modified, length) < std::tie(other.location, other.modified, other.length);
  }
};

// Word images are a few hundred kilobytes of pixels at most; past this
// many bytes the store starts afresh.
const wxLongLong kMostBytes = 32 * 1024 * 1024;

struct Store {
  std::map<FileIdentity, wxBitmap> bitmaps;
  wxLongLong bytes = 0;
};
Store* g_store = nullptr;

wxBitmap DecodeStream(wxInputStream& stream) {
  wxLogNull quiet;  // an undecodable file shows nothing and reports nothing
  wxImage image;
  if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY, -1) || !image.IsOk()) return wxNullBitmap;
  return wxBitmap(image, wxBITMAP_SCREEN_DEPTH, 1.0);
}

}  // namespace

wxBitmap NuboDecodedImages::Decode(wxFSFile* file) {
  wxInputStream* stream = file ? file->GetStream() : nullptr;
  if (!stream) return wxNullBitmap;
  const wxDateTime modified = file->GetModificationTime();
  const wxFileOffset length = stream->GetLength();
  // A file that cannot say when it changed or how long it is is read
  // every time.
  if (!modified.IsValid() || length == wxInvalidOffset) return DecodeStream(*stream);
  const FileIdentity identity{file->GetLocation(), modified.GetValue(), length};
  if (g_store == nullptr) g_store = new Store();
  auto found = g_store->bitmaps.find(identity);
  if (found != g_store->bitmaps.end()) return found->second;
  const wxBitmap bitmap = DecodeStream(*stream);
  // What did not decode is tried again: nothing is kept of it.
  if (!bitmap.IsOk()) return bitmap;
  const wxLongLong bytes = wxLongLong(bitmap.GetWidth()) * bitmap.GetHeight() * 4;
  if (g_store->bytes + bytes > kMostBytes) {
    g_store->bitmaps.clear();
    g_store->bytes = 0;
  }
  g_store->bitmaps.emplace(identity, bitmap);
  g_store->bytes += bytes;
  return bitmap;
}

void NuboDecodedImages::Forget() {
  delete g_store;
  g_store = nullptr;
}
