#pragma once

#include "EditorWindow.h"
#include "RunWindowWidget.h"

class ErrorBox;

namespace zuro {
struct Machine;
}

// The application's name, its desktop entry and its icon, once the application object
// exists.
void setUpApplication();

// The two windows as the application starts them: the editor, shown, the only window when
// the message loop starts, and the hidden run window that its "ЗАПУСК" shows, which runs
// on the machine. Both report failures to the box.
struct ApplicationWindows {
    ApplicationWindows(zuro::Machine& machine, ErrorBox& errorBox);

    EditorWindow editor;
    RunWindowWidget runWindow; // a child of the editor, so it goes before it
};
