# A stand-in for the desktop portal's remote desktop on a private session bus, for tests.
#
# It owns org.freedesktop.portal.Desktop and answers CreateSession, SelectDevices and Start the
# way the portal does (a request object whose Response signal carries the answer), hands out
# single-use restore tokens, and writes one line on standard output for each thing it is asked:
#   ready                                     the name is owned
#   CreateSession
#   SelectDevices types=<u> persist=<u|-> token=<restore token|->
#   Start dialog=<yes|no>                     "no" when a valid restore token was given
#   keysym <keysym> <state> | keycode <code> <state>
#   closed                                    the client closed the session
# Lines on standard input change it, each written back once done: "deny" / "grant" (the user's
# answer to the next dialog), "close" (the portal ends the session; written as "ended").
#
# Options: --types N (AvailableDeviceTypes, default 7), --version N (default 2), --no-keysym
# (keysym calls fail, as where the portal takes key codes only), --replay DISPLAY (every key
# is also pressed on that X display through XTest, so it reaches what runs there).
import argparse
import ctypes
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
RD = "org.freedesktop.portal.RemoteDesktop"

parser = argparse.ArgumentParser()
parser.add_argument("--types", type=int, default=7)
parser.add_argument("--version", type=int, default=2)
parser.add_argument("--no-keysym", action="store_true")
parser.add_argument("--replay")
args = parser.parse_args()


def log(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Replay:
    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.t = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.d = self.x.XOpenDisplay(display.encode())

    def keycode(self, code, down):
        self.t.XTestFakeKeyEvent(self.d, code, 1 if down else 0, 0)
        self.x.XSync(self.d, 0)

    def keysym(self, sym, down):
        self.keycode(self.x.XKeysymToKeycode(self.d, sym), down)


replay = Replay(args.replay) if args.replay else None
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
state = {"grant": True, "issued": set(), "count": 0}
sessions = {}


def sender_part(sender):
    return sender[1:].replace(".", "_")


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, code, results):
        pass

    @dbus.service.method("org.freedesktop.portal.Request")
    def Close(self):
        pass


def answer(sender, options, code, results):
    path = "%s/request/%s/%s" % (PATH, sender_part(sender), options["handle_token"])
    request = Request(bus, path)

    def respond():
        request.Response(dbus.UInt32(code), dbus.Dictionary(results, signature="sv"))
        request.remove_from_connection()
        return False

    GLib.idle_add(respond)
    return dbus.ObjectPath(path)


class Session(dbus.service.Object):
    def __init__(self, path):
        super().__init__(bus, path)
        self.path = path
        self.started = False
        self.persist = 0
        self.restored = False

    @dbus.service.method("org.freedesktop.portal.Session")
    def Close(self):
        log("closed")
        self.end()

    @dbus.service.signal("org.freedesktop.portal.Session", signature="a{sv}")
    def Closed(self, details):
        pass

    def end(self):
        sessions.pop(self.path, None)
        self.remove_from_connection()


def session_of(path):
    session = sessions.get(str(path))
    if session is None or not session.started:
        raise dbus.exceptions.DBusException("session not started", name="org.freedesktop.portal.Error.Failed")
    return session


class Portal(dbus.service.Object):
    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface != RD:
            return dbus.Dictionary({}, signature="sv")
        return dbus.Dictionary({"AvailableDeviceTypes": dbus.UInt32(args.types),
                                "version": dbus.UInt32(args.version)}, signature="sv")

    @dbus.service.method(RD, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        log("CreateSession")
        path = "%s/session/%s/%s" % (PATH, sender_part(sender), options["session_handle_token"])
        sessions[path] = Session(path)
        return answer(sender, options, 0, {"session_handle": dbus.String(path)})

    @dbus.service.method(RD, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def SelectDevices(self, session_handle, options, sender=None):
        session = sessions[str(session_handle)]
        token = str(options.get("restore_token", "")) if args.version >= 2 else ""
        persist = int(options["persist_mode"]) if "persist_mode" in options else None
        log("SelectDevices types=%d persist=%s token=%s" % (int(options.get("types", 0)),
                                                          "-" if persist is None else persist, token or "-"))
        session.persist = persist or 0
        session.restored = token in state["issued"]
        state["issued"].discard(token)
        return answer(sender, options, 0, {})

    @dbus.service.method(RD, in_signature="osa{sv}", out_signature="o", sender_keyword="sender")
    def Start(self, session_handle, parent_window, options, sender=None):
        session = sessions[str(session_handle)]
        log("Start dialog=%s" % ("no" if session.restored else "yes"))
        if not session.restored and not state["grant"]:
            session.end()
            return answer(sender, options, 1, {})
        session.started = True
        results = {"devices": dbus.UInt32(1)}
        if session.persist:
            state["count"] += 1
            token = "token-%d" % state["count"]
            state["issued"].add(token)
            results["restore_token"] = dbus.String(token)
        return answer(sender, options, 0, results)

    @dbus.service.method(RD, in_signature="oa{sv}iu")
    def NotifyKeyboardKeysym(self, session_handle, options, keysym, key_state):
        session_of(session_handle)
        if args.no_keysym:
            raise dbus.exceptions.DBusException("keysyms not taken", name="org.freedesktop.DBus.Error.NotSupported")
        log("keysym %d %d" % (keysym, key_state))
        if replay:
            replay.keysym(keysym, key_state == 1)

    @dbus.service.method(RD, in_signature="oa{sv}iu")
    def NotifyKeyboardKeycode(self, session_handle, options, keycode, key_state):
        session_of(session_handle)
        log("keycode %d %d" % (keycode, key_state))
        if replay:
            replay.keycode(keycode + 8, key_state == 1)


portal = Portal(bus, PATH)
name = dbus.service.BusName(PORTAL, bus)


def command(channel, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    word = line.strip()
    if word in ("deny", "grant"):
        state["grant"] = word == "grant"
        log(word)
    elif word == "close":
        for session in list(sessions.values()):
            session.Closed(dbus.Dictionary({}, signature="sv"))
            session.end()
        log("ended")
    return True


loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, command)
log("ready")
loop.run()
