#pragma once

// What the program asks of the desktop it starts on, before and after the application
// object exists.

// Where an X server is reachable (DISPLAY set) the windows go through Qt's X11 platform,
// also on a Wayland desktop, unless the user chose a platform (QT_QPA_PLATFORM not empty): on
// Wayland a window cannot place itself, so the editor could not open at its place nor move
// by its arrows. With only Wayland there, Qt's own choice stands.
void choosePlatform();

// Qt's own translations for the system's language, so the file dialogs speak it; the
// program's own texts are not translated. Returns whether a translation was loaded.
bool loadToolkitTranslations();
