#!/usr/bin/env python3
"""What a screen reader hears of the countdown, on the real window.

Starts its own X server, D-Bus session bus and accessibility bus, runs the
main window (tests/a11y/a11y_driver.cpp, on a clock this script moves) with
Qt's AT-SPI bridge, and listens to it through pyatspi as a screen reader
does. Checks that at 5, 2 and 1 minutes left, and on F2, an event on the
focused object carries the time left, that the focus stays where it was and
no window opens, and that the focused widget gets its own description back
without a second announcement once the focus moves on.

Exit 0 passed, 1 failed, 77 skipped (never in CI: there a missing piece fails).
"""
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

IN_CI = os.environ.get("CI", "") not in ("", "false", "0")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"
SKIP = 77

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def missing_pieces():
    missing = [p for p in (BUS_LAUNCHER, REGISTRY) if not os.access(p, os.X_OK)]
    missing += [t for t in ("Xvfb", "dbus-daemon", "dbus-send", "xdotool") if shutil.which(t) is None]
    try:
        import gi  # noqa: F401
        import pyatspi  # noqa: F401  (imported for real only once the buses run)
    except ImportError as e:
        missing.append("python3-pyatspi (%s)" % e)
    return missing


class Processes:
    """Everything started here, stopped in reverse order at the end."""

    def __init__(self):
        self.started = []

    def start(self, args, **kw):
        p = subprocess.Popen(args, **kw)
        self.started.append(p)
        return p

    def stop_all(self):
        for p in reversed(self.started):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for " + what)


def start_buses(procs, env):
    """An X server, a session bus and the accessibility bus with its registry."""
    # The X server picks a free display itself and names it once it listens,
    # so that runs side by side never share one.
    read_end, write_end = os.pipe()
    procs.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as displayfd:
        n = displayfd.readline().strip()
    if not n.isdigit():
        raise RuntimeError("the X server did not start")
    env["DISPLAY"] = ":" + n

    session = procs.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
    env["DBUS_SESSION_BUS_ADDRESS"] = session.stdout.readline().strip()
    if not env["DBUS_SESSION_BUS_ADDRESS"]:
        raise RuntimeError("the session bus did not start")

    procs.start([BUS_LAUNCHER, "--launch-immediately"], env=env,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def launcher_ready():
        r = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                           env=env, capture_output=True, text=True)
        return "true" in r.stdout
    wait_for(launcher_ready, 10, "the accessibility bus launcher")

    def a11y_address():
        r = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                            "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                           env=env, capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 else ""
    wait_for(a11y_address, 10, "the accessibility bus")

    # The registry as a child of this script rather than of the bus, which
    # would start it on the first call, so that it is stopped and reaped here.
    address = a11y_address()
    procs.start([REGISTRY], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def registry_ready():
        r = subprocess.run(["dbus-send", "--bus=" + address, "--print-reply=literal",
                            "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.atspi.Registry"],
                           env=env, capture_output=True, text=True)
        return "true" in r.stdout
    wait_for(registry_ready, 10, "the accessibility registry")


class Driver:
    """The window's process, commanded a line at a time."""

    def __init__(self, procs, program, env, cwd):
        self.p = procs.start([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             text=True, env=env, cwd=cwd)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.p.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def ready(self, pump):
        self.answer("start", pump)

    def send(self, command, pump):
        self.p.stdin.write(command + "\n")
        self.p.stdin.flush()
        return self.answer(command, pump)

    def answer(self, command, pump):
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            pump(0.05)
            try:
                line = self.lines.get_nowait()
            except queue.Empty:
                continue
            if line is None:
                raise RuntimeError("the window's process ended during: " + command)
            if not line.startswith("ok"):
                raise RuntimeError("%s: %s" % (command, line))
            return line[2:].strip()
        raise RuntimeError("no answer to: " + command)


class Listener:
    """What a screen reader is told: the events it listens to, in order."""

    TYPES = ("object:property-change:accessible-description",
             "object:property-change:accessible-name",
             "object:state-changed:focused",
             "object:announcement",
             "window:create",
             "window:activate")

    def __init__(self):
        import pyatspi
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.events = []
        pyatspi.Registry.registerEventListener(self._heard, *self.TYPES)

    def _heard(self, e):
        source = e.source
        try:
            role = source.getRoleName()
            focused = source.getState().contains(self.pyatspi.STATE_FOCUSED)
            name, description = source.name, source.description
        except Exception:  # the object is gone already
            role, focused, name, description = "?", False, "?", "?"
        # The value the event itself carries, where it is a text; Qt 6.4 sends
        # the object instead, and a listener reads the property back.
        data = e.any_data if isinstance(e.any_data, str) else None
        self.events.append({"type": e.type, "role": role, "name": name, "description": description,
                            "focused": focused, "detail1": e.detail1, "data": data, "source": source})

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while True:
            while self.context.iteration(False):
                pass
            if time.monotonic() >= deadline:
                return
            time.sleep(0.01)

    def take(self, step, quiet=False):
        """The events heard since the last take, after the bus has settled."""
        self.pump(0.7)
        taken, self.events = self.events, []
        print("-- %s: %d events" % (step, len(taken)), flush=True)
        for e in taken if quiet is False else ():
            print("  %(type)s on %(role)s %(name)r focused=%(focused)s detail1=%(detail1)s "
                  "description=%(description)r data=%(data)r" % e, flush=True)
        return taken


DESCRIPTION = "object:property-change:accessible-description"
FOCUSED = "object:state-changed:focused"
TIME_TEXTS = ("Осталось 5 минут", "Осталось 2 минуты", "Осталась 1 минута")


def time_told(events):
    """The announcements among `events`: description changes that carry a time."""
    return [e for e in events if e["type"] == DESCRIPTION and e["description"].startswith("Осталось")
            or e["type"] == DESCRIPTION and e["description"].startswith("Осталась")
            or e["type"] == "object:announcement"]


def check_told_once(events, text, step):
    told = time_told(events)
    if not check(len(told) == 1, "%s: the time is told once, not %d times" % (step, len(told))):
        return None
    e = told[0]
    spoken = e["data"] if e["type"] == "object:announcement" else e["description"]
    check(spoken == text, "%s: told %r, not %r" % (step, spoken, text))
    check(e["data"] in (None, text), "%s: the event carries %r" % (step, e["data"]))
    if e["type"] == DESCRIPTION:
        check(e["focused"], "%s: told on an object without the focus (%s %r)" % (step, e["role"], e["name"]))
    check(not [x for x in events if x["type"] == FOCUSED],
          "%s: the focus moved" % step)
    check(not [x for x in events if x["type"].startswith("window:")],
          "%s: a window opened or was activated" % step)
    return e


def xdotool(env, *keys):
    subprocess.run(["xdotool", "key", "--delay", "100", *keys], env=env, check=True)


def scenario(send, listener, env):
    listener.take("start", quiet=True)
    print("focus at start: " + send("focus"), flush=True)
    send("begin Petrov 8a")
    listener.take("begin", quiet=True)
    print("focus on page 1: " + send("focus"), flush=True)

    send("advance 300")
    heard = listener.take("5 minutes left")
    first = check_told_once(heard, "Осталось 5 минут", "5 minutes left")
    label = [e for e in heard if e["type"] == "object:property-change:accessible-name"
             and e["name"] == "Осталось: 5 мин"]
    if check(len(label) == 1, "5 minutes left: the time label's caption changes once"):
        check(not label[0]["focused"], "the time label took the focus")
        check("F2" in label[0]["description"],
              "the time label's description names F2: %r" % label[0]["description"])

    xdotool(env, "F2")
    heard = listener.take("F2")
    again = check_told_once(heard, "Осталось 5 минут", "F2")
    if first and again:
        check(first["source"] == again["source"], "F2: told on another object than before")
    xdotool(env, "F2")
    check_told_once(listener.take("F2 again"), "Осталось 5 минут", "F2 again")

    # The focus moves on: the widget that carried the time gets its own
    # description back, after the focus has left it, and nothing is told.
    xdotool(env, "Tab")
    heard = listener.take("Tab")
    check(not time_told(heard), "Tab: the time is told again")
    back = [i for i, e in enumerate(heard) if e["type"] == DESCRIPTION]
    gained = [i for i, e in enumerate(heard) if e["type"] == FOCUSED and e["detail1"] == 1]
    if check(len(back) == 1 and gained, "Tab: one description given back after a focus change"):
        e = heard[back[0]]
        check(back[0] > gained[-1], "Tab: the description came back before the focus moved")
        check(not e["focused"], "Tab: the description came back while the widget had the focus")
        check(e["description"] == "", "Tab: the widget's own description is %r" % e["description"])
        if first:
            check(e["source"] == first["source"], "Tab: the description came back on another object")

    send("advance 60")
    check(not time_told(listener.take("4 minutes left")), "4 minutes left: the time is told")
    send("advance 120")
    check_told_once(listener.take("2 minutes left"), "Осталось 2 минуты", "2 minutes left")
    send("advance 60")
    check_told_once(listener.take("1 minute left"), "Осталась 1 минута", "1 minute left")
    send("advance 60")
    check(not time_told(listener.take("time is up")), "time is up: the time is told")
    print("focus at the end: " + send("focus"), flush=True)


def run(driver_program):
    procs = Processes()
    env = dict(os.environ, LC_ALL="C.UTF-8")
    # Only the buses started here: Qt takes a given accessibility bus address
    # as it is, and a listener would hear another session.
    for outside in ("AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(outside, None)
        os.environ.pop(outside, None)
    try:
        start_buses(procs, env)
        os.environ.update({k: env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
        listener = Listener()
        env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        with tempfile.TemporaryDirectory() as cwd:
            driver = Driver(procs, driver_program, env, cwd)
            send = lambda command: driver.send(command, listener.pump)
            driver.ready(listener.pump)
            scenario(send, listener, env)
            send("quit")
    finally:
        procs.stop_all()


def main():
    if len(sys.argv) != 2:
        print("usage: atspi_time.py DRIVER", file=sys.stderr)
        return 2
    missing = missing_pieces()
    if missing:
        print("missing: " + ", ".join(missing), flush=True)
        return 1 if IN_CI else SKIP
    try:
        run(os.path.abspath(sys.argv[1]))
    except Exception as e:  # a piece that would not start is a failure, not a skip
        failures.append("%s: %s" % (type(e).__name__, e))
        print("FAIL: %s" % failures[-1], flush=True)
    if failures:
        print("%d check(s) failed" % len(failures), flush=True)
        return 1
    print("passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
