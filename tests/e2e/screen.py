"""The X screen as the end-to-end test sees it: grabs of the root window
through Xlib (fast enough to poll every few milliseconds) and the few
questions the test asks of a grab: where pixels of one exact colour are,
and whether two grabs differ by more than a shade."""

import ctypes
import ctypes.util
import re
import struct
import zlib

ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Grab:
    """One grabbed rectangle: 32-bit pixels, blue-green-red-unused."""

    def __init__(self, left, top, width, height, stride, data):
        self.left, self.top = left, top
        self.width, self.height = width, height
        self.stride = stride
        self.data = data

    def pixel(self, x, y):
        """(red, green, blue) at screen coordinates."""
        i = (y - self.top) * self.stride + (x - self.left) * 4
        b, g, r = self.data[i], self.data[i + 1], self.data[i + 2]
        return r, g, b

    def points(self, colour):
        """Screen coordinates of every pixel of exactly this colour."""
        r, g, b = colour
        pattern = re.compile(re.escape(bytes([b, g, r])))
        return self._matches(pattern)

    def points_between(self, low, high):
        """Screen coordinates of every pixel whose red, green and blue each
        lie between those of low and high (both included)."""
        def span(channel):
            return b"[" + re.escape(bytes([low[channel]])) + b"-" + re.escape(bytes([high[channel]])) + b"]"
        pattern = re.compile(span(2) + span(1) + span(0))
        return self._matches(pattern)

    def _matches(self, pattern):
        """Screen coordinates of the pixels where the pattern matches at a
        pixel's start."""
        found = []
        for match in pattern.finditer(self.data):
            offset = match.start()
            if offset % 4:
                continue
            y, rest = divmod(offset, self.stride)
            x = rest // 4
            if x < self.width:
                found.append((self.left + x, self.top + y))
        return found

    def save_png(self, path):
        """Writes the grab as an 8-bit RGB PNG file for a human to look at."""
        rows = []
        for y in range(self.height):
            line = self.data[y * self.stride:y * self.stride + self.width * 4]
            rgb = bytearray(self.width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(b"\0" + bytes(rgb))

        def chunk(kind, payload):
            return (struct.pack(">I", len(payload)) + kind + payload +
                    struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))

    def band(self, top, height):
        """The rows from screen row top on, as a grab of their own."""
        start = (top - self.top) * self.stride
        return Grab(self.left, top, self.width, height, self.stride, self.data[start:start + height * self.stride])

    def unlike(self, other, tolerance):
        """The first pixel (screen coordinates) where this grab and another
        of the same rectangle differ, or None: where a channel differs by
        more than tolerance, or, when the two differ in width or height, the
        first column or row only one of them has. A shade that a fade or a
        hover moves stays within the tolerance, a glyph's ink on paper or
        one of the program's colours in place of another does not."""
        if self.width != other.width:
            return self.left + min(self.width, other.width), self.top
        if self.height != other.height:
            return self.left, self.top + min(self.height, other.height)
        row_bytes = self.width * 4
        for y in range(self.height):
            mine = self.data[y * self.stride:y * self.stride + row_bytes]
            theirs = other.data[y * other.stride:y * other.stride + row_bytes]
            if mine == theirs:
                continue
            for i, (a, b) in enumerate(zip(mine, theirs)):
                if abs(a - b) > tolerance and i % 4 != 3:
                    return self.left + i // 4, self.top + y
        return None

    def count(self, colour):
        return len(self.points(colour))

    def lines(self, colour, gap=4):
        """The pixels of the colour in bands of rows (a band ends where more
        than gap rows hold none), top to bottom; each band a list of points."""
        bands = []
        for point in sorted(self.points(colour), key=lambda p: (p[1], p[0])):
            if bands and point[1] - bands[-1][-1][1] <= gap:
                bands[-1].append(point)
            else:
                bands.append([point])
        return bands


def blobs(points, gap=3):
    """Points grouped into blobs (points closer than gap pixels, or boxes of
    points that come that close, are one blob), each as its box (left, top,
    right, bottom), sorted left to right."""
    boxes = [(x, y, x, y) for x, y in points]
    merged = True
    while merged:
        merged = False
        result = []
        for box in boxes:
            for i, other in enumerate(result):
                if (box[0] - gap <= other[2] and other[0] - gap <= box[2] and
                        box[1] - gap <= other[3] and other[1] - gap <= box[3]):
                    result[i] = (min(box[0], other[0]), min(box[1], other[1]),
                                 max(box[2], other[2]), max(box[3], other[3]))
                    merged = True
                    break
            else:
                result.append(box)
        boxes = result
    return sorted(boxes, key=lambda box: (box[0], box[1]))


class Screen:
    def __init__(self):
        name = ctypes.util.find_library("X11") or "libX11.so.6"
        x = ctypes.cdll.LoadLibrary(name)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(_XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._x = x
        self._display = x.XOpenDisplay(None)
        if not self._display:
            raise RuntimeError("no X display")
        self._root = x.XDefaultRootWindow(self._display)
        self.width = x.XDisplayWidth(self._display, 0)
        self.height = x.XDisplayHeight(self._display, 0)

    def grab(self, left=0, top=0, width=None, height=None):
        width = self.width - left if width is None else width
        height = self.height - top if height is None else height
        image = self._x.XGetImage(self._display, self._root, left, top, width, height,
                                  ALL_PLANES, Z_PIXMAP)
        if not image:
            raise RuntimeError("XGetImage failed")
        try:
            header = image.contents
            if header.bits_per_pixel != 32:
                raise RuntimeError("expected a 32-bit screen")
            data = ctypes.string_at(header.data, header.bytes_per_line * height)
            return Grab(left, top, width, height, header.bytes_per_line, data)
        finally:
            self._x.XDestroyImage(image)

    def close(self):
        self._x.XCloseDisplay(self._display)
