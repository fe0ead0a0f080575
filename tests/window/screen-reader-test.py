#!/usr/bin/python3
# What a screen reader hears of the chart: the window program on a virtual X server of its own, its
# accessibility always on, and this script, as a screen reader is, listening on the accessibility
# bus for focus and name events while xdotool presses the keyboard cursor's keys. Every key must
# bring the text of the point it goes to, in order; the chart's summary is read too. It waits as
# long as the keys take (CTest's timeout ends a hang) and prints what it heard and how long each
# text took to come.
#
# Usage: screen-reader-test.py WINDOW_PROGRAM WORK_FOLDER. It runs itself again on a session bus of
# its own (dbus-run-session), so that no desktop's bus or screen reader takes part. Exits 77, saying
# why, where a tool it needs is missing.

import importlib.util
import os
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


for tool in ("Xvfb", "xdotool", "openbox", "dbus-run-session"):
    if shutil.which(tool) is None:
        skip(tool + " is not installed")
if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
    skip("at-spi2-core is not installed")
if os.environ.get("SCREEN_READER_TEST_BUS") != "own":
    os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv,
               dict(os.environ, SCREEN_READER_TEST_BUS="own"))
# Imported once the X server runs: the accessibility bus is found through it.
if importlib.util.find_spec("pyatspi") is None or importlib.util.find_spec("gi") is None:
    skip("python3-pyatspi is not installed")
pyatspi = None
GLib = None

program, work = sys.argv[1], sys.argv[2]
os.makedirs(work, exist_ok=True)

# Twenty days over two months; the highest figure, 300, is the sixteenth point's (11.03.2026).
days = ["%02d.02.2026" % d for d in range(23, 29)] + ["%02d.03.2026" % d for d in range(2, 16)]
figures = [100, 110, 90, 120, 95, 105, 120, 80, 130, 125, 99, 101, 97, 140, 111, 300, 88, 93, 107, 115]
statistics = os.path.join(work, "earnings.txt")
with open(statistics, "wb") as out:
    out.write("Заработок за февраль и март 2026 года, $\r\n\r\n".encode("cp1251"))
    for day, figure in zip(days, figures):
        out.write(("%s Заработок за день $ USD, итог за сутки: %s\r\n" % (day, figure)).encode("cp1251"))


def point(number):
    # The readout's text begins so: «Точка 9, 11.03.2026: 119,85 $».
    return "Точка %d, %s: " % (number, days[number - 1])


# Each key and the point it goes to: Enter puts the cursor on the middle one (X 0 to 19: the tenth).
steps = [
    ("Return", point(10)),
    ("Right", point(11)),
    ("Right", point(12)),
    ("Right", point(13)),
    ("End", point(20)),
    ("bracketright", point(16)),
    ("Prior", point(6)),
    ("shift+Left", point(5)),
    ("shift+Left", point(4)),
]

children = []


def start(arguments, **options):
    child = subprocess.Popen(arguments, **options)
    children.append(child)
    return child


def stop_children():
    for child in reversed(children):
        if child.poll() is None:
            child.terminate()
            try:
                child.wait(10)
            except subprocess.TimeoutExpired:
                child.kill()


heard = []


def listen(event):
    if event.type.startswith("object:state-changed:focused") and event.detail1 != 1:
        return
    # The name event's data is the object itself on some versions: its name is read from the source.
    text = event.source.name if event.source is not None else ""
    heard.append((time.monotonic(), event.type.split(":")[1], text))


def wait_until(condition):
    # No time limit: the events come when they come; CTest's timeout ends a hang.
    context = GLib.MainContext.default()
    while not condition():
        while context.pending():
            context.iteration(False)
        if condition():
            return
        context.iteration(False)
        time.sleep(0.01)


def find_chart():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        # An application's objects may go while its tree is walked (the window still being built):
        # it is asked again.
        try:
            chart = pyatspi.findDescendant(app, lambda node: node is not None and node.getRole() == pyatspi.ROLE_CHART)
        except Exception:
            chart = None
        if chart is not None:
            return chart
    return None


def start_x_server():
    # The first display number from 90 that no server holds; a server that cannot take it (another
    # took it meanwhile) leaves it to the next.
    for number in range(90, 200):
        if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
            continue
        server = start(["Xvfb", ":%d" % number, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                       stderr=subprocess.DEVNULL)
        os.environ["DISPLAY"] = ":%d" % number
        while server.poll() is None:
            if subprocess.run(["xdotool", "getdisplaygeometry"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.1)
    raise RuntimeError("no X server could be started")


def main():
    start_x_server()
    start(["openbox"], stderr=subprocess.DEVNULL)
    global pyatspi, GLib
    import pyatspi
    from gi.repository import GLib
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb",
                       LANG="ru_RU.UTF-8", LC_ALL="ru_RU.UTF-8", HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"))
    start([program, statistics], env=environment, stdout=subprocess.DEVNULL)

    pyatspi.Registry.registerEventListener(listen, "object:state-changed:focused", "object:property-change:accessible-name")
    chart = None

    def loaded():
        # The chart may be found before its file is loaded: what the bus keeps of it is dropped, so
        # that its summary is asked again rather than read from a copy taken then.
        if chart is None:
            return False
        chart.clear_cache()
        return "Точек: 20." in (chart.description or "")

    context = GLib.MainContext.default()
    while not loaded():
        while context.pending():
            context.iteration(False)
        time.sleep(0.1)
        chart = find_chart()
    print("Summary: " + chart.description)

    # Focused by a click in the middle of the chart, the pointer then taken off it. A click that
    # comes before the window manager has given the window the input is lost: it is clicked again
    # until the chart says it has the focus (its state asked afresh each time, not read from a copy).
    def focused():
        chart.clear_cache()
        return chart.getState().contains(pyatspi.STATE_FOCUSED)

    while not focused():
        extents = chart.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(extents.x + extents.width // 2), str(extents.y + extents.height // 2),
                        "click", "1", "mousemove", "0", "0"], check=True)
        clicked = time.monotonic()
        while not focused() and time.monotonic() - clicked < 2:
            while context.pending():
                context.iteration(False)
            time.sleep(0.05)

    # Each key must bring both events, the focus and the name, with its point's text, and no other
    # point's text before them.
    failures = 0
    print("Heard:")
    for key, expected in steps:
        mark = len(heard)
        sent = time.monotonic()
        subprocess.run(["xdotool", "key", key], check=True)
        kinds = {}

        def arrived():
            for when, kind, text in heard[mark:]:
                if text.startswith(expected):
                    kinds.setdefault(kind, when)
                elif text:
                    kinds.setdefault("other: " + text, when)
            # Another point's text fails the step at once; a missing event waits.
            if any(kind.startswith("other: ") for kind in kinds):
                return True
            return "state-changed" in kinds and "property-change" in kinds

        # Enter, the first key, may come before the window manager has handed the window the
        # keyboard, and is lost; Enter again puts the cursor on the same point, so it is pressed
        # again until its point is heard. The other keys wait as long as they take.
        if key == "Return":
            while True:
                pressed = time.monotonic()
                while not arrived() and time.monotonic() - pressed < 3:
                    context = GLib.MainContext.default()
                    while context.pending():
                        context.iteration(False)
                    time.sleep(0.05)
                if arrived():
                    break
                subprocess.run(["xdotool", "key", key], check=True)
        wait_until(arrived)
        delays = ", ".join("%s %.0f ms" % (kind, (when - sent) * 1000) for kind, when in sorted(kinds.items(), key=lambda k: k[1]))
        texts = sorted({text for _, _, text in heard[mark:] if text.startswith(expected)})
        print("  %-13s %s  (%s)" % (key, " | ".join(texts), delays))
        if any(kind.startswith("other: ") for kind in kinds):
            failures += 1
    return failures


# CTest's timeout ends the test with SIGTERM: the X server and the program go with it.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
try:
    failed = main()
finally:
    stop_children()
sys.exit(1 if failed else 0)
