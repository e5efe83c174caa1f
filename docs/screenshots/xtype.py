#!/usr/bin/env python3
"""Types text into the X display through the XTest extension (libXtst by ctypes):
xtype.py move X Y | click X Y | dblclick X Y | type TEXT | key NAME"""
import ctypes, ctypes.util, sys, time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XKeycodeToKeysym.restype = ctypes.c_ulong
x11.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

d = x11.XOpenDisplay(None)
if not d:
    sys.exit("no display")

NAMES = {":": "colon", "/": "slash", ".": "period", "-": "minus", "_": "underscore", "?": "question",
         "=": "equal", "&": "ampersand", " ": "space"}

def key(keysym_name):
    ks = x11.XStringToKeysym(keysym_name.encode())
    kc = x11.XKeysymToKeycode(d, ks)
    shift = x11.XKeycodeToKeysym(d, kc, 0) != ks
    shift_kc = x11.XKeysymToKeycode(d, x11.XStringToKeysym(b"Shift_L"))
    if shift:
        xtst.XTestFakeKeyEvent(d, shift_kc, True, 0)
    xtst.XTestFakeKeyEvent(d, kc, True, 0)
    xtst.XTestFakeKeyEvent(d, kc, False, 0)
    if shift:
        xtst.XTestFakeKeyEvent(d, shift_kc, False, 0)
    x11.XFlush(d)
    time.sleep(0.03)

cmd = sys.argv[1]
if cmd == "move":
    xtst.XTestFakeMotionEvent(d, -1, int(sys.argv[2]), int(sys.argv[3]), 0)
elif cmd == "click":
    xtst.XTestFakeMotionEvent(d, -1, int(sys.argv[2]), int(sys.argv[3]), 0)
    x11.XFlush(d); time.sleep(0.1)
    xtst.XTestFakeButtonEvent(d, 1, True, 0)
    xtst.XTestFakeButtonEvent(d, 1, False, 0)
elif cmd == "dblclick":
    xtst.XTestFakeMotionEvent(d, -1, int(sys.argv[2]), int(sys.argv[3]), 0)
    x11.XFlush(d); time.sleep(0.1)
    for _ in range(2):
        xtst.XTestFakeButtonEvent(d, 1, True, 0)
        xtst.XTestFakeButtonEvent(d, 1, False, 0)
        x11.XFlush(d); time.sleep(0.05)
elif cmd == "type":
    for ch in sys.argv[2]:
        key(NAMES.get(ch, ch))
elif cmd == "key":
    key(sys.argv[2])
x11.XFlush(d)
