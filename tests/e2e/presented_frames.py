#!/usr/bin/env python3
"""Waits until an X window has been drawn into a number of times from now on.

Usage: presented_frames.py WINDOW COUNT LIMIT
Exits 0 once COUNT updates of WINDOW (an X window id) were seen, 1 when LIMIT
seconds passed first (printing how many were seen), 2 when the X server has
no damage extension.

Wine presents each Direct3D frame of the launcher into an X window of its own,
so the X server's damage reports on that window follow the presented frames,
also on a screen whose pixels stay the same. Each report is taken back before
the next is awaited: frames presented meanwhile make one report, so the count
may fall short of the frames presented, never above it.
"""
import ctypes
import select
import sys
import time

DAMAGE_REPORT_NON_EMPTY = 3
DAMAGE_NOTIFY = 0


def main():
    window, wanted, limit = int(sys.argv[1], 0), int(sys.argv[2]), float(sys.argv[3])
    x11 = ctypes.CDLL("libX11.so.6")
    damage = ctypes.CDLL("libXdamage.so.1")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    for name in ("XFlush", "XPending", "XConnectionNumber"):
        getattr(x11, name).argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
    damage.XDamageCreate.restype = ctypes.c_ulong
    damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    damage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]

    display = x11.XOpenDisplay(None)
    if not display:
        print("presented_frames: cannot open the display", file=sys.stderr)
        return 1
    event_base, error_base = ctypes.c_int(), ctypes.c_int()
    if not damage.XDamageQueryExtension(display, ctypes.byref(event_base), ctypes.byref(error_base)):
        print("presented_frames: the X server has no damage extension", file=sys.stderr)
        return 2
    report = damage.XDamageCreate(display, window, DAMAGE_REPORT_NON_EMPTY)
    x11.XFlush(display)

    event = (ctypes.c_long * 24)()  # an XEvent: 24 longs; its first int is the type
    seen = 0
    deadline = time.monotonic() + limit
    while seen < wanted:
        while x11.XPending(display) and seen < wanted:
            x11.XNextEvent(display, event)
            if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] == event_base.value + DAMAGE_NOTIFY:
                seen += 1
                damage.XDamageSubtract(display, report, 0, 0)
                x11.XFlush(display)
        left = deadline - time.monotonic()
        if seen >= wanted:
            break
        if left <= 0:
            print(f"{seen} of {wanted} frames presented within {limit:g}s")
            return 1
        select.select([x11.XConnectionNumber(display)], [], [], min(left, 0.5))
    return 0


if __name__ == "__main__":
    sys.exit(main())
