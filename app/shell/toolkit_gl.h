// The toolkit's display set-up (GTK 3 on X11) probes OpenGL to pick the
// visuals GL drawing would need: it loads the GL driver and, with software
// rendering, its whole compiler, which costs a large part of start-up. The
// program draws nothing with GL, so the probe is switched off for its own
// start-up only.
#ifndef APP_TOOLKIT_GL_H
#define APP_TOOLKIT_GL_H

// Before the toolkit initialises: asks it not to probe GL ("GDK_GL" set to
// "disable"), unless the user's environment already says what to do.
void SkipToolkitGLProbe();

// Once the toolkit is up: takes back what SkipToolkitGLProbe added, so that
// the programs started later (the web browser, the sound player) see the
// user's environment unchanged.
void RestoreToolkitGLSetting();

#endif
