// The disabled look of a toolbar image: the image made mostly transparent,
// so that the bar's own dark colours show through it. Unlike a greyscale
// copy it differs from the image whatever the image's colours (the history
// tools' arrows are already white and grey).
#ifndef APP_DIMMED_BITMAP_H
#define APP_DIMMED_BITMAP_H

#include <wx/bitmap.h>

// Every pixel's opacity times 0.3 (an image without alpha counts as opaque
// where its mask does not hide it), at the bitmap's own scale factor. An
// invalid bitmap gives an invalid one.
wxBitmap DimmedBitmap(const wxBitmap& bitmap);

#endif  // APP_DIMMED_BITMAP_H
