#pragma once

// Start-up once the application object exists: the title "ЗУРО" and the icon, the editor
// window Form1, then the hidden run window Form2 that its "ЗАПУСК" shows; the editor window
// is shown, the only window when the message loop starts.
void startApplication();
