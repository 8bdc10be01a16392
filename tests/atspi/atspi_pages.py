#!/usr/bin/python3
"""The program as a screen reader sees it, driven by the keyboard alone.

Starts the panel simulator, an X server of its own (Xvfb) and the real teluma_pc with Qt's
accessibility bridge always on, then walks the pages a user walks: sign-in, the session-takeover
dialog, the new-content dialog, every section of the home screen, a movie's page, a series with
its player, search and settings with its logout question. Every step is a key (Tab, arrows,
Enter, Esc) sent through the X server; where the keyboard is, and what each page shows, is read
over AT-SPI with pyatspi. On every page:
  - the (role, name) pairs of expected.tsv for that page are all in its tree (the stable
    controls and headings; "*" as a name: any non-empty name, for rows of live content);
  - everything there that a user acts on or moves through has a name.
Runs inside a private session bus (dbus-run-session) with the accessibility bus of at-spi2-core.

  dbus-run-session -- /usr/bin/python3 atspi_pages.py --program teluma_pc --sim panel_sim \
      --cache DIR --expected expected.tsv [--env VAR=VALUE…]
ATSPI_DUMP=1 prints every page's tree as it is checked (for writing the table).
"""
import argparse
import json
import os
import signal
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.request

import pyatspi
from gi.repository import Atspi, GLib

# Generous bounds: a busy two-core machine (or a sanitized build) is many times slower.
SCALE = float(os.environ.get("TELUMA_TEST_TIME_SCALE", "1"))


def bound(seconds):
    return seconds * SCALE


class Failure(Exception):
    pass


def wait_for(what, check, seconds):
    """Calls `check` until it returns something true; fails with `what` after `seconds`."""
    end = time.monotonic() + bound(seconds)
    last = None
    while True:
        try:
            value = check()
            if value:
                return value
        except GLib.Error as e:  # the program between two states of its tree
            last = e
        if time.monotonic() > end:
            raise Failure(f"{what} (waited {bound(seconds):.0f} s){': ' + str(last) if last else ''}")
        time.sleep(0.1)


class Simulator:
    def __init__(self, program, cache, work):
        self.log = open(os.path.join(work, "sim.log"), "w+")
        self.proc = subprocess.Popen(
            [program, "--port", "0", "--cache", cache, "--fresh", "--recent", "75", "--exit-with-parent"],
            stdout=self.log, stderr=subprocess.STDOUT)
        info = wait_for("the simulator is ready", self._ready, 60)
        self.base = "https://127.0.0.1:" + info["PORT"]
        self.ca = info["CA"]
        self.tls = ssl.create_default_context(cafile=self.ca)

    def _ready(self):
        self.log.seek(0)
        lines = self.log.read().splitlines()
        if "READY" not in lines:
            if self.proc.poll() is not None:
                raise Failure("the simulator ended: " + "\n".join(lines))
            return None
        return dict(line.split("=", 1) for line in lines if "=" in line)

    def admin(self, what, body):
        req = urllib.request.Request(self.base + "/__admin/" + what, data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"}, method="POST")
        with urllib.request.urlopen(req, context=self.tls, timeout=bound(20)) as r:
            if r.status != 200:
                raise Failure(f"simulator control {what}: {r.status}")


class Screen:
    """The program's window: keys in through the X server, the tree out through AT-SPI."""

    def __init__(self, display, pid):
        self.display = display
        self.pid = pid
        self.app = wait_for("the program is on the accessibility bus", self._find_app, 60)
        # Read every state and name from the program itself: the library's cache is kept by
        # events, which arrive only through a main loop this script does not run.
        Atspi.Accessible.set_cache_mask(self.app, Atspi.Cache.NONE)
        # Where the keyboard goes, as a screen reader learns it: from the program's focus events
        # (walking the tree after every key would take seconds a key on a busy machine).
        self.focus = None
        self.moves = 0
        self.listener = Atspi.EventListener.new(self._focus_event)
        self.listener.register("object:state-changed:focused")
        self.window = wait_for("the program's window is mapped", self._find_window, 60)
        # There is no window manager: the window is given the keyboard, as a desktop would.
        self.xdotool(["windowfocus", "--sync", self.window])

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.get_process_id() == self.pid:
                return a
        return None

    def _find_window(self):
        out = self.xdotool(["search", "--onlyvisible", "--pid", str(self.pid)], check=False)
        ids = out.split()
        return ids[-1] if ids else None

    def _focus_event(self, event):
        if event.detail1 and event.source is not None:
            self.focus = event.source
            self.moves += 1

    def pump(self):
        ctx = GLib.MainContext.default()
        while ctx.pending():
            ctx.iteration(False)

    def xdotool(self, args, check=True):
        r = subprocess.run(["xdotool"] + args, env=dict(os.environ, DISPLAY=self.display),
                           capture_output=True, text=True, timeout=bound(20))
        if check and r.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {r.stderr}")
        return r.stdout

    def key(self, name):
        """Sends a key; returns once the focus has moved, or after a moment when it stays."""
        self.pump()
        before = self.moves
        # There is no window manager: the window is given the keyboard before every key.
        self.xdotool(["windowfocus", "--sync", self.window, "key", "--clearmodifiers", name])
        end = time.monotonic() + bound(0.6)
        while self.moves == before and time.monotonic() < end:
            self.pump()
            time.sleep(0.02)

    def type(self, text):
        self.xdotool(["windowfocus", "--sync", self.window, "type", "--delay", "20", text])

    # ---- the tree ----
    def nodes(self):
        """(role, name, accessible) of every showing object, in tree order."""
        out = []

        def walk(acc, depth):
            if acc is None or depth > 60:
                return
            states = acc.getState()
            if not states.contains(pyatspi.STATE_SHOWING) and acc.getRole() != pyatspi.ROLE_APPLICATION:
                return
            role = acc.getRoleName()
            out.append((role, (acc.name or "").strip(), acc))
            # A control's or a row's own name is what a screen reader says for it; what is drawn
            # inside it is not walked (it would make every walk many times slower).
            if role in LEAF_ROLES:
                return
            for i in range(acc.childCount):
                walk(acc.getChildAtIndex(i), depth + 1)

        walk(self.app, 0)
        return out

    def focused(self):
        """(role, name) of the object with the keyboard focus."""
        self.pump()
        if self.focus is not None:
            try:
                if self.focus.getState().contains(pyatspi.STATE_FOCUSED):
                    return self.focus.getRoleName(), (self.focus.name or "").strip()
            except GLib.Error:  # gone with its page
                pass
        # No event yet (the start), or the focused object went away: the tree says. Qt calls the
        # focus scopes around the focused object focused too, so the deepest one.
        found = None
        for role, name, acc in self.nodes():
            if acc.getState().contains(pyatspi.STATE_FOCUSED):
                found = (role, name)
        return found

    def tab_to(self, role, name, limit=60, back=False, key="Tab"):
        """Presses Tab (Shift+Tab with `back`, or `key`) until the focus is on (role, name)."""
        seen = []
        for _ in range(limit):
            f = self.focused()
            if f and f[0] == role and (f[1] == name or (name == "*" and f[1])):
                return
            seen.append(f)
            self.key("shift+Tab" if back else key)
        raise Failure(f"{key} never reached {role} {name!r}; it went through {seen}")

    def activate(self, role, name, limit=60, back=False):
        """Tab to (role, name), then Enter."""
        self.tab_to(role, name, limit, back)
        self.key("Return")

    def focus_is(self, role, name, seconds=10):
        wait_for(f"the focus on {role} {name!r} (it is on {self.focused()})",
                 lambda: (lambda f: f and f[0] == role and (f[1] == name or (name == "*" and f[1])))(self.focused()),
                 seconds)


# What a user acts on or moves through, each of which a screen reader must be able to name. (Qt
# calls every object focusable, labels included, so that state says nothing. A password field is
# left out: Qt 6.4 withholds its every name while it hides its text. Scroll bars have none.)
NAMED_ROLES = {"push button", "toggle button", "check box", "radio button", "page tab", "page tab list",
               "list", "list item", "link", "text", "slider", "menu item", "check menu item",
               "combo box", "dialog", "heading"}


LEAF_ROLES = {"push button", "toggle button", "check box", "radio button", "page tab", "list item", "link",
              "slider", "menu item", "check menu item"}


def read_expected(path):
    pages = {}
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) != 3:
                raise SystemExit(f"{path}:{n}: want page<TAB>role<TAB>name: {line!r}")
            pages.setdefault(parts[0], []).append((parts[1], parts[2]))
    return pages


def matches(pair, nodes):
    role, name = pair
    return any(r == role and (n == name or (name == "*" and n)) for r, n, _ in nodes)


def check_page(screen, page, expected, report, seconds=30):
    """Waits until every expected pair of `page` shows, then that nothing a user acts on is nameless."""
    want = expected.pop(page, None)
    if not want:
        raise Failure(f"no expected pairs for page {page!r}")
    nodes = []

    def complete():
        nodes[:] = screen.nodes()
        return all(matches(p, nodes) for p in want)

    if os.environ.get("ATSPI_DUMP"):
        time.sleep(3)
        print(f"==== {page} (focus on {screen.focused()})", file=sys.stderr)
        for r, n, _ in screen.nodes():
            print(f"  {r}\t{n}", file=sys.stderr)
    try:
        wait_for(page, complete, seconds)
    except Failure:
        missing = [p for p in want if not matches(p, nodes)]
        shown = "\n".join(f"  {r}\t{n}" for r, n, _ in nodes)
        raise Failure(f"page {page}: missing {missing}\nthe tree shows:\n{shown}")
    nameless = sorted({r for r, n, _ in nodes if not n and r in NAMED_ROLES})
    if nameless:
        raise Failure(f"page {page}: objects a user acts on without a name, of roles {nameless}")
    report.append((page, len(want)))


def run(args, work):
    expected = read_expected(args.expected)
    report = []
    sim = Simulator(args.sim, args.cache, work)

    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    display = ":" + xvfb.stdout.readline().decode().strip()
    if display == ":":
        raise Failure("Xvfb did not start")
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               TELUMA_PANEL_URL=sim.base, TELUMA_VPN_URL=sim.base, TELUMA_CA_FILE=sim.ca,
               LOCALAPPDATA=os.path.join(work, "data"), XDG_RUNTIME_DIR=work,
               TELUMA_MACHINE_ID_FILE=os.path.join(work, "machine-id"), JACK_NO_START_SERVER="1")
    env.update(v.split("=", 1) for v in args.env)
    with open(env["TELUMA_MACHINE_ID_FILE"], "w") as f:
        f.write("00112233445566778899aabbccddee01\n")
    applog = open(os.path.join(work, "app.log"), "w")
    app = subprocess.Popen([args.program], env=env, stdout=applog, stderr=subprocess.STDOUT)
    try:
        screen = Screen(display, app.pid)
        walk(screen, sim, expected, report)
        # Still running: a crash or a sanitizer's finding would have ended it (its leaks at exit are
        # the window tests' to find; it is ended here by a signal).
        if app.poll() is not None:
            raise Failure(f"the program ended with {app.returncode} during the walk")
        if expected:
            raise Failure(f"pages in the table that were not walked: {sorted(expected)}")
    except Failure:
        applog.flush()
        with open(os.path.join(work, "app.log")) as f:
            text = f.read()
            sys.stderr.write("---- the program's log (end) ----\n" + (text if os.environ.get("ATSPI_DUMP") else text[-4000:]))
        raise
    finally:
        app.send_signal(signal.SIGTERM)
        try:
            app.wait(bound(15))
        except subprocess.TimeoutExpired:
            app.kill()
        xvfb.terminate()
        sim.proc.terminate()
    return report


def shows(s, pair, what, seconds=10, gone=False, nudge=None):
    """Waits until `pair` is in the tree (or, with `gone`, no longer); the tree in the failure.
    `nudge` runs before each look (keeping the player's controls shown, say)."""
    nodes = []

    def check():
        if nudge:
            nudge()
        nodes[:] = s.nodes()
        return matches(pair, nodes) != gone

    try:
        wait_for(what, check, seconds)
    except Failure as e:
        raise Failure(f"{e}: {pair}; the tree shows:\n" + "\n".join(f"  {r}\t{n}" for r, n, _ in nodes))


def popup(s, button, page, inside, expected, report, button_after=None):
    """Tab to `button`, Enter opens `page` (a sheet or dialog), Esc closes it (`inside` goes from
    the tree) and the focus is back on the button."""
    s.activate("push button", button)
    check_page(s, page, expected, report)
    s.key("Escape")
    shows(s, inside, f"{page} has closed", 10, gone=True)
    s.focus_is("push button", button_after or button)


def walk(s, sim, expected, report):
    # Sign-in: the user field has the keyboard.
    check_page(s, "login", expected, report, 60)
    s.focus_is("text", "Utilizador")
    s.type("demo")
    s.key("Tab")
    s.focus_is("password text", "")
    s.type("demo")
    # The account is in use elsewhere: the question comes before anything else.
    sim.admin("conflict", {"on": True})
    s.key("Return")
    check_page(s, "takeover dialog", expected, report, 60)
    sim.admin("conflict", {"on": False})
    s.activate("push button", "Usar aqui", 6)
    # Then the new content of the week; Esc puts it off.
    check_page(s, "novelties dialog", expected, report, 60)
    s.key("Escape")

    # Direto: the channel list has the keyboard, its current row the focus.
    check_page(s, "home", expected, report)
    s.focus_is("list item", "*")
    s.key("Down")
    s.key("Return")
    check_page(s, "direto", expected, report)
    popup(s, "Guia do canal", "channel guide sheet", ("list", "Programas"), expected, report)
    # The bell: the week's additions in a sheet (seen once opened: the bell's name says so).
    popup(s, "Novidades: 60 por ver", "novelties sheet", ("list", "Novidades"), expected, report, "Novidades")

    # Filmes: a poster of the grid opens the movie's page; Esc comes back.
    s.activate("page tab", "Filmes")
    check_page(s, "filmes", expected, report)
    # The sort button opens its menu; the arrows and Enter choose, and its name follows.
    s.activate("push button", "Ordenar: Mais recentes")
    shows(s, ("menu item", "Nome (A-Z)"), "the sort menu")
    s.tab_to("menu item", "Nome (A-Z)", 4, key="Down")
    s.key("Return")
    shows(s, ("push button", "Ordenar: Nome (A-Z)"), "the sort button's name follows the choice")
    s.tab_to("list item", "*")
    s.key("Right")
    s.key("Return")
    check_page(s, "detail", expected, report)
    s.tab_to("push button", "Ver filme")
    s.key("Escape")
    check_page(s, "filmes again", expected, report)

    # Séries: a series' page, its first episode in the player, and back.
    s.activate("page tab", "Séries")
    shows(s, ("list", "Séries"), "the series grid", 30)
    s.activate("list item", "*")
    check_page(s, "series", expected, report)
    s.activate("list item", "*")
    check_page(s, "player", expected, report, 60)
    s.focus_is("panel", "*")
    s.key("m")
    # The controls hide 3 s after the last key or movement, and reading the tree of a loaded
    # machine can take longer: the pointer keeps moving over the picture meanwhile.
    wiggle = [0]

    def pointer_moves():
        wiggle[0] ^= 1
        s.xdotool(["mousemove", "--window", s.window, str(400 + wiggle[0] * 8), "300"], check=False)

    shows(s, ("push button", "Ligar som"), "the mute button's name follows its state", 10,
          nudge=pointer_moves)
    s.key("m")
    s.key("Escape")
    check_page(s, "series again", expected, report)
    s.key("Escape")

    # Guia, Resultados, Rádio.
    for tab, page in (("Guia", "guia"), ("Resultados", "resultados"), ("Rádio", "radio")):
        s.activate("page tab", tab, back=True)
        check_page(s, page, expected, report)
    # A station plays in the full-page player; Esc comes back to the stations.
    s.activate("list item", "*")
    shows(s, ("panel", "*"), "the station's player", 30)
    s.key("Escape")
    shows(s, ("list", "Estações"), "back to the stations", 30)

    # Pesquisa: from the top bar's launcher; ↓ goes from the field to the results.
    s.activate("push button", "Pesquisar canais, filmes, séries…")
    s.focus_is("text", "Pesquisar canais, filmes, séries…")
    s.type("canal")
    check_page(s, "pesquisa", expected, report)
    s.key("Down")
    s.focus_is("list item", "*")
    s.key("Escape")

    # Definições, and the question before logging out.
    s.activate("page tab", "Definições")
    check_page(s, "definicoes", expected, report)
    popup(s, "Terminar sessão", "logout dialog", ("push button", "Cancelar"), expected, report)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--sim", required=True)
    p.add_argument("--cache", required=True)
    p.add_argument("--expected", required=True)
    p.add_argument("--env", action="append", default=[], metavar="VAR=VALUE",
                   help="for the program only (the sanitizers' settings)")
    args = p.parse_args()
    started = time.monotonic()
    with tempfile.TemporaryDirectory() as work:
        os.chmod(work, 0o700)
        try:
            report = run(args, work)
        except Failure as e:
            print(f"atspi_pages: {e}", file=sys.stderr)
            return 1
    for page, n in report:
        print(f"{page:22} {n:3} pairs")
    print(f"atspi_pages: {len(report)} pages as a screen reader sees them, in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
