// The application's text renderer as the word-image code reaches it. The
// application sets it during start-up (and again when it re-creates the
// renderer) and clears it at exit; until the application object exists,
// whoever owns a renderer (a test, a tool) sets it here.
#ifndef FONTENV_ACCESSOR_H
#define FONTENV_ACCESSOR_H

class FontEnv;

// The renderer, or null before it is set and after it is cleared. Not owned
// here.
FontEnv* GetFontEnv();
void SetFontEnv(FontEnv* env);

#endif  // FONTENV_ACCESSOR_H
