// The toolkit's default theme (Adwaita, GTK 3) draws the mark of a checked
// radio button or check box from an SVG file, and the SVG library that the
// image loader brings in for it holds several megabytes for the rest of the
// run. The theme ships the same marks as symbolic PNG files, which give the
// very same pixels at scale 1; where that holds, the program asks for those.
#ifndef APP_TOOLKIT_CHECK_MARKS_H
#define APP_TOOLKIT_CHECK_MARKS_H

// Once the toolkit is up, before the first window: with the Adwaita theme
// (either variant) and every monitor at scale 1, the checked marks come from
// the theme's PNG files, greyed ones included. A greyed mark blends its
// colour a shade differently there (1/255 in a few pixels), but drawing it
// from SVG would load the SVG library in the middle of the first page that
// shows one, and the page's controls vanish from the window while it loads.
// Anything else (another theme, a larger scale) keeps the theme's own
// drawing. False when nothing was changed.
bool UseBitmapCheckMarks();

#endif
