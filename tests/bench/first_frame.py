#!/usr/bin/env python3
"""Times, from outside, how long a Windows program under Wine takes from the
request to start it to its first presented frame.

The first frame is seen on the X server: every 10 ms the poller
reads one pixel (the middle of the bottom edge) of every X window on the
display, and the first frame is there when one of them shows the clear colour
that both measured programs use and nothing else on the display has. Nothing
in the programs is hooked or changed. Wine draws Direct3D into X windows of
its own (for a child window an offscreen one that the X server still lets us
read), so the pixel read sees exactly what Present delivered.

Usage: first_frame.py RUNS NAME=COMMAND [NAME=COMMAND ...]
Each COMMAND (a shell command line) starts one program and must keep running
until it is told to close; between runs the poller closes it with
`wine taskkill /im EXE` (EXE: the last word of COMMAND, its base name).
The programs are measured in turns, after one unmeasured warm-up start each.
Prints each run and, per program, the median, then the ratio of the first
program's median to the second's.
"""
import ctypes
import ctypes.util
import os
import shlex
import statistics
import subprocess
import sys
import time

CLEAR_COLOR = (15, 15, 20)  # red 0.06, green 0.06, blue 0.08 in 8 bits
POLL_SECONDS = 0.01
LIMIT_SECONDS = 60

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                             ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                             ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
x11.XFree.argtypes = [ctypes.c_void_p]

# Windows come and go while a program starts; their errors are expected and ignored.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)
x11.XSetErrorHandler(ERROR_HANDLER)

Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


def windows_under(display, window):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count)):
        return []
    found = [children[i] for i in range(count.value)]
    if children:
        x11.XFree(children)
    return found + [w for child in found for w in windows_under(display, child)]


def shows_clear_color(display, window):
    root = ctypes.c_ulong()
    x, y = ctypes.c_int(), ctypes.c_int()
    width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    if not x11.XGetGeometry(display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                            ctypes.byref(width), ctypes.byref(height), ctypes.byref(border), ctypes.byref(depth)):
        return False
    if width.value < 100 or height.value < 100:
        return False
    image = x11.XGetImage(display, window, width.value // 2, height.value - 10, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        return False
    pixel = x11.XGetPixel(image, 0, 0)
    x11.XDestroyImage(image)
    return ((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF) == CLEAR_COLOR


def time_to_first_frame(display, command):
    root = x11.XDefaultRootWindow(display)
    started = time.perf_counter()
    process = subprocess.Popen(command, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.perf_counter() - started < LIMIT_SECONDS:
            if any(shows_clear_color(display, w) for w in windows_under(display, root)):
                return time.perf_counter() - started
            time.sleep(POLL_SECONDS)
        raise SystemExit(f"first_frame: no frame within {LIMIT_SECONDS}s from: {command}")
    finally:
        exe = os.path.basename(shlex.split(command)[-1].replace("\\", "/"))
        subprocess.run(["/usr/lib/wine/wine64", "taskkill", "/im", exe],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        process.wait(timeout=LIMIT_SECONDS)


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    runs = int(sys.argv[1])
    programs = [arg.split("=", 1) for arg in sys.argv[2:]]
    display = x11.XOpenDisplay(None)
    if not display:
        raise SystemExit("first_frame: cannot open the X display")

    for name, command in programs:
        time_to_first_frame(display, command)
    times = {name: [] for name, _ in programs}
    for run in range(1, runs + 1):
        for name, command in programs:
            seconds = time_to_first_frame(display, command)
            times[name].append(seconds)
            print(f"run {run}: {name} {seconds * 1000:.0f} ms", flush=True)

    medians = {name: statistics.median(values) for name, values in times.items()}
    for name, median in medians.items():
        print(f"{name}: median {median * 1000:.0f} ms over {runs} runs")
    (first, _), (second, _) = programs[0], programs[1]
    print(f"ratio {first} / {second}: {medians[first] / medians[second]:.2f}")


if __name__ == "__main__":
    main()
