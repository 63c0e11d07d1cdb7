# A GTK 3 window for the accessibility tests: an entry with known text and a button, driven by
# lines on standard input. Every command answers one line on standard output.
#   entry N   focus the entry, caret at N      -> "ok"
#   button    focus the button                 -> "ok"
#   where     -> "<xid> <x> <y> <w> <h> <ex> <ey> <ew> <eh>": the window and the entry in root
#                coordinates (xid 0 on Wayland, where the numbers are relative to the window)
#   text      -> the entry's text
# Arguments: the entry's text, then the program name (default gtk-target) under which it
# registers on the accessibility bus. It runs on X11 or Wayland, as GDK_BACKEND says.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401

GLib.set_prgname(sys.argv[2] if len(sys.argv) > 2 else "gtk-target")
window = Gtk.Window(title="target")
window.set_wmclass("gtk-target", "GtkTarget")
window.move(120, 90)
window.set_default_size(320, 120)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
entry = Gtk.Entry()
entry.set_text(sys.argv[1] if len(sys.argv) > 1 else "hello world")
button = Gtk.Button(label="press")
box.pack_start(entry, False, False, 0)
box.pack_start(button, False, False, 0)
window.add(box)
window.show_all()


def answer(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def command(channel, condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    words = line.split()
    # No window manager here: take the input focus as one would give it.
    window.get_window().focus(Gdk.CURRENT_TIME)
    if words[0] == "entry":
        entry.grab_focus()
        entry.select_region(0, 0)
        entry.set_position(int(words[1]))
        answer("ok")
    elif words[0] == "button":
        button.grab_focus()
        answer("ok")
    elif words[0] == "where":
        gdk = window.get_window()
        x, y = gdk.get_origin()[1:]
        ex, ey = entry.get_window().get_origin()[1:]
        a = entry.get_allocation()
        xid = gdk.get_xid() if hasattr(gdk, "get_xid") else 0
        answer(" ".join(str(v) for v in (xid, x, y, gdk.get_width(), gdk.get_height(),
                                          ex + a.x, ey + a.y, a.width, a.height)))
    elif words[0] == "text":
        answer(entry.get_text())
    else:
        answer("unknown")
    return True


GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, command)
GLib.timeout_add(200, lambda: answer("ready") and False)
Gtk.main()
