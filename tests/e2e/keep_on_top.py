#!/usr/bin/env python3
"""Keeps an X window above all others, as a person who keeps bringing it to
the front would: whenever another top-level window is mapped, moved or
restacked, the window is raised again at once.

Usage: keep_on_top.py WINDOW
Runs until it is ended or the window is destroyed.
"""
import ctypes
import sys

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DESTROY_NOTIFY, MAP_NOTIFY, CONFIGURE_NOTIFY, CIRCULATE_NOTIFY = 17, 19, 22, 26


def main():
    window = int(sys.argv[1], 0)
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XRaiseWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]

    display = x11.XOpenDisplay(None)
    if not display:
        print("keep_on_top: cannot open the display", file=sys.stderr)
        return 1
    x11.XSelectInput(display, x11.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
    x11.XRaiseWindow(display, window)
    x11.XFlush(display)

    # An XEvent: 24 longs; the type is the first int, the window the sixth long.
    event = (ctypes.c_long * 24)()
    while True:
        x11.XNextEvent(display, event)
        kind, about = ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0], event[5]
        if kind == DESTROY_NOTIFY and about == window:
            return 0
        if kind in (MAP_NOTIFY, CONFIGURE_NOTIFY, CIRCULATE_NOTIFY) and about != window:
            x11.XRaiseWindow(display, window)
            x11.XFlush(display)


if __name__ == "__main__":
    sys.exit(main())
