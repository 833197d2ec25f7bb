# Clicks a window's client point with events sent to the window itself, for an X server
# where the pointer cannot be moved: Xwayland under a compositor with no pointer of its own
# (weston's headless backend) stops when xdotool moves the pointer.
#     python3 click.py WINDOW X Y
import sys

from Xlib import X, display, protocol

screen = display.Display()
root = screen.screen().root
window = screen.create_resource_object("window", int(sys.argv[1], 0))
x, y = int(sys.argv[2]), int(sys.argv[3])
origin = window.translate_coords(root, 0, 0)
for event, state in ((protocol.event.ButtonPress, 0), (protocol.event.ButtonRelease, X.Button1Mask)):
    window.send_event(
        event(time=X.CurrentTime, root=root, window=window, child=X.NONE, same_screen=1,
              root_x=x - origin.x, root_y=y - origin.y, event_x=x, event_y=y, state=state,
              detail=1),
        event_mask=X.ButtonPressMask | X.ButtonReleaseMask)
screen.sync()
