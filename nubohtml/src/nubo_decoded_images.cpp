#include "nubo_decoded_images.h"

#include <algorithm>
#include <cstdlib>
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
// files, or this many pixels of pictures (64 MB decoded), the store starts
// afresh. A larger picture is not kept.
const std::size_t kMostBytes = 8 * 1024 * 1024;
const uint64_t kMostKeptPixels = 16ull * 1024 * 1024;

uint64_t pixelsOf(const wxBitmap& picture) {
  return static_cast<uint64_t>(picture.GetWidth()) * static_cast<uint64_t>(picture.GetHeight());
}

struct Store {
  std::unordered_map<wxString, Decoded, wxStringHash, wxStringEqual> byLocation;
  std::size_t bytes = 0;
  uint64_t pixels = 0;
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

// Bounds-checked readers of the header fields.
struct Bytes {
  const std::string& data;
  bool has(uint64_t at, uint64_t count) const { return at <= data.size() && count <= data.size() - at; }
  unsigned byte(uint64_t at) const { return has(at, 1) ? static_cast<unsigned char>(data[at]) : 0; }
  uint32_t le16(uint64_t at) const { return byte(at) | byte(at + 1) << 8; }
  uint32_t be16(uint64_t at) const { return byte(at) << 8 | byte(at + 1); }
  uint32_t le32(uint64_t at) const { return le16(at) | le16(at + 2) << 16; }
  uint32_t be32(uint64_t at) const { return be16(at) << 16 | be16(at + 2); }
};

// What decoding a file makes: its pixels (every frame's) and its longest side.
struct Extent {
  uint64_t pixels = 0;
  uint64_t side = 0;
  void add(uint64_t width, uint64_t height) {
    pixels += width * height;
    side = std::max({side, width, height});
  }
  void keepLarger(const Extent& other) {
    pixels = std::max(pixels, other.pixels);
    side = std::max(side, other.side);
  }
};

bool pngExtent(const Bytes& b, uint64_t at, Extent* extent) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (!b.has(at, 24) || b.data.compare(at, 8, kSignature, 8) != 0 || b.data.compare(at + 12, 4, "IHDR") != 0)
    return false;
  extent->add(b.be32(at + 16), b.be32(at + 20));
  return true;
}

// Device-independent bitmap header (BMP after its file header, icons).
bool dibExtent(const Bytes& b, uint64_t at, Extent* extent) {
  if (!b.has(at, 12)) return false;
  const uint32_t size = b.le32(at);
  if (size == 12) {
    extent->add(b.le16(at + 4), b.le16(at + 6));
    return true;
  }
  if (size < 16) return false;
  const int64_t width = static_cast<int32_t>(b.le32(at + 4));
  const int64_t height = static_cast<int32_t>(b.le32(at + 8));
  extent->add(static_cast<uint64_t>(width < 0 ? -width : width), static_cast<uint64_t>(height < 0 ? -height : height));
  return true;
}

// Every frame is decoded and kept by the toolkit's reader: their sum. A
// byte that begins no block leaves what the reader does after it unknown:
// such a file is not read.
bool gifExtent(const Bytes& b, Extent* extent) {
  if (!b.has(0, 13)) return false;
  uint64_t at = 13;
  if (b.byte(10) & 0x80) at += 3u << ((b.byte(10) & 7) + 1);
  auto skipSubBlocks = [&]() {
    while (b.has(at, 1)) {
      const unsigned length = b.byte(at++);
      if (length == 0) return;
      at += length;
    }
  };
  while (b.has(at, 1)) {
    const unsigned kind = b.byte(at++);
    if (kind == 0x2C) {
      if (!b.has(at, 9)) break;
      extent->add(b.le16(at + 4), b.le16(at + 6));
      const unsigned flags = b.byte(at + 8);
      at += 9;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);
      ++at;  // the code size
      skipSubBlocks();
    } else if (kind == 0x21) {
      ++at;  // the label
      skipSubBlocks();
    } else if (kind == 0x3B) {
      break;  // the trailer
    } else {
      return false;
    }
  }
  return true;
}

bool jpegExtent(const Bytes& b, Extent* extent) {
  uint64_t at = 2;
  while (b.has(at, 2)) {
    if (b.byte(at) != 0xFF) return false;
    const unsigned marker = b.byte(at + 1);
    at += 2;
    if (marker == 0xFF) {
      --at;  // fill byte
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
    if (marker == 0xD9 || marker == 0xDA) return false;  // no frame header before the data
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (!b.has(at, 7)) return false;
      const uint32_t height = b.be16(at + 3), width = b.be16(at + 5);
      if (height == 0 || width == 0) return false;  // a height given later is not read
      extent->add(width, height);
      return true;
    }
    const uint32_t length = b.be16(at);
    if (length < 2) return false;
    at += length;
  }
  return false;
}

// The first decimal number at or after at, skipping blanks and, where
// the format has them, '#' comments to the end of the line; false when
// something else comes first.
bool readNumber(const Bytes& b, uint64_t* at, uint64_t* number, bool hashComments = true) {
  for (;;) {
    const unsigned c = b.byte(*at);
    if (c == '#' && hashComments) {
      while (b.has(*at, 1) && b.byte(*at) != '\n') ++*at;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++*at;
    } else {
      break;
    }
  }
  if (!(b.byte(*at) >= '0' && b.byte(*at) <= '9')) return false;
  *number = 0;
  while (b.byte(*at) >= '0' && b.byte(*at) <= '9') {
    if (*number < (1ull << 40)) *number = *number * 10 + (b.byte(*at) - '0');
    ++*at;
  }
  return true;
}

bool textExtent(const Bytes& b, uint64_t at, Extent* extent) {
  uint64_t width = 0, height = 0;
  if (!readNumber(b, &at, &width) || !readNumber(b, &at, &height)) return false;
  extent->add(width, height);
  return true;
}

// The values are the first string outside the C comments, which the
// reader skips; a line comment before it, or a comment left open, makes the
// file one the reader may read otherwise, and it is not read.
bool xpmExtent(const Bytes& b, Extent* extent) {
  const std::string& text = b.data;
  uint64_t at = 0;
  for (;;) {
    const size_t next = text.find_first_of("\"/", at);
    if (next == std::string::npos) return false;
    if (text[next] == '"') {
      at = next + 1;
      break;
    }
    if (text.compare(next, 2, "//") == 0) return false;
    if (text.compare(next, 2, "/*") == 0) {
      const size_t end = text.find("*/", next + 2);
      if (end == std::string::npos) return false;
      at = end + 2;
    } else {
      at = next + 1;
    }
  }
  uint64_t width = 0, height = 0;
  if (!readNumber(b, &at, &width, false) || !readNumber(b, &at, &height, false)) return false;
  extent->add(width, height);
  return true;
}

// The largest of the icons: the toolkit's reader picks one of them.
bool icoExtent(const Bytes& b, Extent* extent) {
  const unsigned count = b.le16(4);
  for (unsigned i = 0; i < count && b.has(6 + 16ull * i, 16); ++i) {
    const uint64_t entry = 6 + 16ull * i;
    Extent icon, inside;
    icon.add(b.byte(entry) ? b.byte(entry) : 256, b.byte(entry + 1) ? b.byte(entry + 1) : 256);
    const uint64_t offset = b.le32(entry + 12);
    if (pngExtent(b, offset, &inside) || dibExtent(b, offset, &inside)) icon.keepLarger(inside);
    extent->keepLarger(icon);
  }
  return true;
}

// The size is read from the first directory; a size tag given twice, or
// given as anything but one short or long, leaves unknown which value the
// reader takes, and the file is not read.
bool tiffExtent(const Bytes& b, Extent* extent) {
  const bool little = b.byte(0) == 'I';
  auto u16 = [&](uint64_t at) { return little ? b.le16(at) : b.be16(at); };
  auto u32 = [&](uint64_t at) { return little ? b.le32(at) : b.be32(at); };
  const uint64_t directory = u32(4);
  const unsigned entries = u16(directory);
  uint64_t width = 0, height = 0;
  for (unsigned i = 0; i < entries && b.has(directory + 2 + 12ull * i, 12); ++i) {
    const uint64_t entry = directory + 2 + 12ull * i;
    const unsigned tag = u16(entry), type = u16(entry + 2);
    if (tag != 256 && tag != 257) continue;
    uint64_t& side = tag == 256 ? width : height;
    if (side != 0 || (type != 3 && type != 4) || u32(entry + 4) != 1) return false;
    side = type == 3 ? u16(entry + 8) : u32(entry + 8);
    if (side == 0) return false;
  }
  if (width == 0 || height == 0) return false;
  extent->add(width, height);
  return true;
}

bool extentOfType(wxBitmapType type, const Bytes& b, Extent* extent) {
  switch (type) {
    case wxBITMAP_TYPE_PNG:
      return pngExtent(b, 0, extent);
    case wxBITMAP_TYPE_BMP:
      return dibExtent(b, 14, extent);
    case wxBITMAP_TYPE_GIF:
      return gifExtent(b, extent);
    case wxBITMAP_TYPE_JPEG:
      return jpegExtent(b, extent);
    case wxBITMAP_TYPE_XPM:
      return xpmExtent(b, extent);
    case wxBITMAP_TYPE_PNM:
      return textExtent(b, 2, extent);
    case wxBITMAP_TYPE_ICO:
    case wxBITMAP_TYPE_CUR:
      return icoExtent(b, extent);
    case wxBITMAP_TYPE_TIFF:
      return tiffExtent(b, extent);
    case wxBITMAP_TYPE_TGA:
      extent->add(b.le16(12), b.le16(14));
      return b.has(0, 18);
    case wxBITMAP_TYPE_PCX:
      extent->add((b.le16(8) - b.le16(4) + 1) & 0xFFFF, (b.le16(10) - b.le16(6) + 1) & 0xFFFF);
      return b.has(0, 12);
    default:
      return false;  // a format whose header is not read here is not decoded
  }
}

// The handler the toolkit's format detection would take for the bytes.
wxImageHandler* handlerFor(const std::string& bytes) {
  for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext()) {
    wxImageHandler* handler = static_cast<wxImageHandler*>(node->GetData());
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    if (handler->CanRead(stream)) return handler;
  }
  return nullptr;
}

// The picture, decoded when its declared size is within the bounds and
// what is left of the budget, which then holds it.
wxImage LoadBytes(const std::string& bytes, NuboDecodedImages::Verdict* verdict, NuboImageBudget* budget) {
  wxLogNull quiet;  // an undecodable file shows nothing and reports nothing
  wxImage image;
  NuboDecodedImages::Verdict result = NuboDecodedImages::kUndecodable;
  if (wxImageHandler* handler = handlerFor(bytes)) {
    Extent extent;
    if (!extentOfType(handler->GetType(), Bytes{bytes}, &extent)) {
      // no size, no decoding
    } else if (extent.pixels > NuboDecodedImages::kMostPixels || extent.side > NuboDecodedImages::kLongestSide ||
               (budget && !budget->Take(extent.pixels))) {
      result = NuboDecodedImages::kTooLarge;
    } else {
      wxMemoryInputStream stream(bytes.data(), bytes.size());
      if (image.LoadFile(stream, handler->GetType(), -1) && image.IsOk())
        result = NuboDecodedImages::kDecoded;
      else if (budget)
        budget->Give(extent.pixels);
    }
  }
  if (result != NuboDecodedImages::kDecoded) image = wxImage();
  if (verdict) *verdict = result;
  return image;
}

}  // namespace

void NuboImageBudget::Restart() {
  m_taken = 0;
  m_pictures.clear();
}

bool NuboImageBudget::Take(uint64_t pixels) {
  if (pixels > m_limit - m_taken) return false;
  m_taken += pixels;
  return true;
}

bool NuboImageBudget::TakePicture(const wxBitmap& picture) {
  if (m_pictures.count(picture.GetRefData())) return true;
  if (!Take(pixelsOf(picture))) return false;
  Remember(picture);
  return true;
}

bool NuboDecodedImages::DeclaredSize(const std::string& bytes, uint64_t* pixels, uint64_t* longestSide) {
  wxImageHandler* handler = handlerFor(bytes);
  Extent extent;
  if (!handler || !extentOfType(handler->GetType(), Bytes{bytes}, &extent)) return false;
  *pixels = extent.pixels;
  *longestSide = extent.side;
  return true;
}

wxImage NuboDecodedImages::Load(wxInputStream& stream, Verdict* verdict, NuboImageBudget* budget) {
  return LoadBytes(ReadAll(stream), verdict, budget);
}

wxBitmap NuboDecodedImages::Decode(wxFSFile* file, Verdict* verdict, NuboImageBudget* budget) {
  if (verdict) *verdict = kUndecodable;
  wxInputStream* stream = file ? file->GetStream() : nullptr;
  if (!stream) return wxNullBitmap;
  std::string bytes = ReadAll(*stream);
  if (g_store == nullptr) g_store = new Store();
  const wxString location = file->GetLocation();
  auto found = g_store->byLocation.find(location);
  if (found != g_store->byLocation.end() && found->second.bytes == bytes) {
    if (budget && !budget->TakePicture(found->second.picture)) {
      if (verdict) *verdict = kTooLarge;
      return wxNullBitmap;
    }
    if (verdict) *verdict = kDecoded;
    return found->second.picture;
  }
  const wxImage image = LoadBytes(bytes, verdict, budget);
  // What did not decode is tried again: nothing is kept of it.
  if (!image.IsOk()) return wxNullBitmap;
  const wxBitmap picture(image, wxBITMAP_SCREEN_DEPTH, 1.0);
  if (budget) budget->Remember(picture);
  if (found != g_store->byLocation.end()) {
    g_store->bytes -= found->second.bytes.size();
    g_store->pixels -= pixelsOf(found->second.picture);
    g_store->byLocation.erase(found);
  }
  const uint64_t pixels = pixelsOf(picture);
  if (pixels > kMostKeptPixels || bytes.size() > kMostBytes) return picture;
  if (g_store->bytes + bytes.size() > kMostBytes || g_store->pixels + pixels > kMostKeptPixels) {
    g_store->byLocation.clear();
    g_store->bytes = 0;
    g_store->pixels = 0;
  }
  g_store->bytes += bytes.size();
  g_store->pixels += pixels;
  g_store->byLocation.emplace(location, Decoded{std::move(bytes), picture});
  return picture;
}

void NuboDecodedImages::Forget() {
  delete g_store;
  g_store = nullptr;
}
