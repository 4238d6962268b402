#!/usr/bin/python3
"""The viewer as assistive technology sees it over AT-SPI: its controls named in both languages,
the Tab order, the contents moving the reading point, formulas read once and changes announced.

    AccessibilityTest.py VIEWER FIXTURE_FOLDER   (on a session bus of its own, with a display)

Every wait is for a state the viewer shows over AT-SPI, with a generous deadline for a slow
machine; none waits for a length of time."""

import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Atspi, Gdk, GLib, Gtk  # noqa: E402

VIEWER = sys.argv[1] if len(sys.argv) > 1 else ""
FIXTURES = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(os.path.abspath(__file__))
DEADLINE = 90  # seconds; only a machine that is far too slow reaches it

KEY_TAB, KEY_RETURN, KEY_HOME, KEY_DOWN, KEY_F6 = 0xFF09, 0xFF0D, 0xFF50, 0xFF54, 0xFFC3
KEY_F10, KEY_LEFT, KEY_UP, KEY_ESCAPE, KEY_F7 = 0xFFC7, 0xFF51, 0xFF52, 0xFF1B, 0xFFC4
ROLE = Atspi.Role


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_until(step, what):
    """Runs step until it gives something true, and gives that."""
    end = time.monotonic() + DEADLINE
    while True:
        pump()
        try:
            value = step()
        except GLib.Error:
            value = None  # an object that went away while it was read
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("Never came: " + what)
        time.sleep(0.05)  # polling, not synchronisation: the loop waits for the state above


def walk(node, inside_page=False):
    """Every object below node, with whether it belongs to the page."""
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        page = inside_page or child.get_role() == ROLE.DOCUMENT_WEB
        yield child, page
        yield from walk(child, page)


def has_state(node, state):
    return node.get_state_set().contains(state)


def describe(node):
    return (node.get_role_name(), node.get_name())


def key(keysym):
    Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)


class Viewer:
    """A viewer of its own (fresh settings) showing the fixture, and its accessible application."""

    def __init__(self, language, **more_env):
        self.home = tempfile.mkdtemp()
        for name in ("fixture.md", "other.md"):
            shutil.copy(os.path.join(FIXTURES, name), self.home)
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=self.home + "/config",
                   XDG_CACHE_HOME=self.home + "/cache", XDG_DATA_HOME=self.home + "/data",
                   LANG=language, LC_ALL=language, GTK_A11Y="atk", **more_env)
        env.pop("NO_AT_BRIDGE", None)
        self.process = subprocess.Popen([VIEWER, os.path.join(self.home, "fixture.md")], env=env)
        self.app = wait_until(self.find_app, "the viewer on the accessibility bus")
        self.page = wait_until(lambda: self.find(ROLE.DOCUMENT_WEB, None), "the page")
        wait_until(lambda: self.find(ROLE.HEADING, lambda n: n.get_name() != ""), "the page's headings")

    def find_app(self):
        desktop = Atspi.get_desktop(0)
        desktop.clear_cache()  # the list of applications changes as viewers come and go
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def all(self, role=None, where=None):
        self.app.clear_cache()  # read what the viewer shows now
        return [node for node, _ in walk(self.app)
                if (role is None or node.get_role() == role) and (where is None or where(node))]

    def find(self, role, where):
        found = self.all(role, where)
        return found[0] if found else None

    def named(self, role, name):
        return wait_until(lambda: self.find(role, lambda n: n.get_name() == name), f"{role} {name!r}")

    def focused(self):
        """The control with the focus: the page's element with it when the page has it."""
        window, page = None, None
        self.app.clear_cache()
        for node, inside in walk(self.app):
            if has_state(node, Atspi.StateType.FOCUSED):
                if inside:
                    page = node
                else:
                    window = node
        if window is not None and any(child.get_role() == ROLE.DOCUMENT_WEB for child, _ in walk(window)):
            return page or window  # the view has the focus, and passes it to an element of the page
        return window

    def click_menu(self, name):
        item = self.named(ROLE.MENU_ITEM, name)
        item.do_action(0)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=60)
        shutil.rmtree(self.home, ignore_errors=True)


def start_accessibility_bus():
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    wait_until(lambda: subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0, "the accessibility bus")
    return launcher


# The controls that must be named, in each language: role and name.
NAMED_CONTROLS = {
    "en_US.UTF-8": [
        (ROLE.PUSH_BUTTON, "Back"), (ROLE.PUSH_BUTTON, "Forward"), (ROLE.PUSH_BUTTON, "Open"),
        (ROLE.TOGGLE_BUTTON, "Open Recent"), (ROLE.PUSH_BUTTON, "Reload"),
        (ROLE.PUSH_BUTTON, "Save as PDF"), (ROLE.COMBO_BOX, "Notation"), (ROLE.TABLE, "Contents"),
        (ROLE.TEXT, "Find in page"), (ROLE.PUSH_BUTTON, "Previous match"),
        (ROLE.PUSH_BUTTON, "Next match"), (ROLE.PUSH_BUTTON, "Close the find bar"),
    ],
    "ja_JP.UTF-8": [
        (ROLE.PUSH_BUTTON, "戻る"), (ROLE.PUSH_BUTTON, "進む"), (ROLE.PUSH_BUTTON, "開く"),
        (ROLE.TOGGLE_BUTTON, "最近使ったファイル"), (ROLE.PUSH_BUTTON, "再読み込み"),
        (ROLE.PUSH_BUTTON, "PDFとして保存"), (ROLE.COMBO_BOX, "記法"), (ROLE.TABLE, "目次"),
        (ROLE.TEXT, "ページ内を検索"), (ROLE.PUSH_BUTTON, "前の一致"),
        (ROLE.PUSH_BUTTON, "次の一致"), (ROLE.PUSH_BUTTON, "検索バーを閉じる"),
    ],
}
BAR_CLOSE = {"en_US.UTF-8": "Close", "ja_JP.UTF-8": "閉じる"}
SETTINGS = {"en_US.UTF-8": ("Pevrana Settings", "Custom header text", "Custom footer text", "Header text"),
            "ja_JP.UTF-8": ("Pevranaの設定", "ヘッダーの任意の文字列", "フッターの任意の文字列", "ヘッダー文字列")}
# The roles a reader operates, each of which needs a name wherever it shows.
OPERATED = {ROLE.PUSH_BUTTON, ROLE.TOGGLE_BUTTON, ROLE.COMBO_BOX, ROLE.TEXT, ROLE.TABLE}


class NamesTest(unittest.TestCase):
    def test_every_control_is_named_in_both_languages(self):
        for language, controls in NAMED_CONTROLS.items():
            with self.subTest(language=language):
                viewer = Viewer(language)
                try:
                    for role, name in controls:
                        viewer.named(role, name)
                    # Each of the three bars above the page names its close button.
                    wait_until(lambda: len(viewer.all(ROLE.PUSH_BUTTON,
                                                      lambda n: n.get_name() == BAR_CLOSE[language])) >= 3,
                               "the bars' close buttons")
                    unnamed = [describe(n) for n, page in walk(viewer.app)
                               if not page and n.get_role() in OPERATED and n.get_name() == ""
                               and has_state(n, Atspi.StateType.VISIBLE) and has_state(n, Atspi.StateType.SHOWING)]
                    self.assertEqual(unnamed, [])
                    self.check_settings_dialog(viewer, *SETTINGS[language])
                finally:
                    viewer.close()

    def check_settings_dialog(self, viewer, title, header, footer, label):
        # With the keyboard, as a reader opens it: the menus, the last menu, its last entry.
        for keysym in (KEY_F10, KEY_LEFT, KEY_UP, KEY_RETURN):
            key(keysym)
        dialog = viewer.named(ROLE.DIALOG, title)
        for name in (header, footer):
            entry = wait_until(lambda: next((n for n, _ in walk(dialog)
                                             if n.get_role() == ROLE.TEXT and n.get_name() == name), None),
                               "the entry " + name)
            labels = [relation.get_target(i).get_name() for relation in entry.get_relation_set()
                      if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY
                      for i in range(relation.get_n_targets())]
            self.assertTrue(labels, name + " has no label")
            if name == header:
                self.assertIn(label, labels)
        key(KEY_ESCAPE)
        wait_until(lambda: viewer.find(ROLE.DIALOG, lambda n: n.get_name() == title) is None,
                   "the dialog closing")


class ReadingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.viewer = Viewer("en_US.UTF-8")

    @classmethod
    def tearDownClass(cls):
        cls.viewer.close()

    def move_focus(self, keysym, before):
        key(keysym)
        return wait_until(lambda: (lambda now: now if now is not None and now != before else None)(
            self.viewer.focused()), "the focus to move")

    def test_tab_visits_the_same_stops_on_every_pass(self):
        viewer = self.viewer
        start = viewer.named(ROLE.PUSH_BUTTON, "Open")
        start.grab_focus()
        wait_until(lambda: viewer.focused() == start, "the focus on Open")
        passes, stops, node = [], [], start
        while len(passes) < 2:
            node = self.move_focus(KEY_TAB, node)
            stops.append(describe(node))
            self.assertLess(len(stops), 40, f"Tab never came back to Open: {stops}")
            if node == start:
                passes.append(stops)
                stops = []
        self.assertEqual(passes[0], passes[1])
        for stop in [("link", "a link"), ("link", "link to the top"), ("push button", "Copy"),
                     ("link", "back to the top")]:
            self.assertIn(stop, passes[0])
        # The contents is one stop (its entry with the cursor), before the page, which the tool
        # bar follows.
        contents = [i for i, (role, _) in enumerate(passes[0]) if role == "table cell"]
        self.assertEqual(len(contents), 1, passes[0])
        order = [contents[0], passes[0].index(("link", "a link")), passes[0].index(("push button", "Open"))]
        self.assertEqual(order, sorted(order), passes[0])
        # The page region carries the document's name.
        region = viewer.find(ROLE.FILLER, lambda n: n.get_name() != ""
                             and any(c.get_role() == ROLE.DOCUMENT_WEB for c, _ in walk(n)))
        self.assertIsNotNone(region)
        self.assertIn(region.get_name(), ("Reading aloud", "fixture.md"))

    def test_f6_moves_between_the_regions(self):
        viewer = self.viewer
        start = viewer.named(ROLE.PUSH_BUTTON, "Open")
        start.grab_focus()
        wait_until(lambda: viewer.focused() == start, "the focus on Open")
        seen = []
        node = start
        for _ in range(3):
            node = self.move_focus(KEY_F6, node)
            seen.append(node.get_role())
        self.assertIn(seen[0], (ROLE.TABLE, ROLE.TABLE_CELL))
        self.assertIn(seen[1], (ROLE.DOCUMENT_WEB, ROLE.LINK, ROLE.HEADING, ROLE.FILLER, ROLE.SCROLL_PANE))
        self.assertIn(seen[2], (ROLE.PUSH_BUTTON, ROLE.TOGGLE_BUTTON))

    def test_a_contents_entry_moves_the_focus_to_its_heading(self):
        viewer = self.viewer
        contents = viewer.named(ROLE.TABLE, "Contents")
        contents.grab_focus()
        wait_until(lambda: viewer.focused() is not None and viewer.focused().get_role() in (ROLE.TABLE, ROLE.TABLE_CELL),
                   "the focus in the contents")
        heading = viewer.named(ROLE.HEADING, "Second part")
        top = heading.get_extents(Atspi.CoordType.WINDOW).y
        key(KEY_HOME)
        key(KEY_DOWN)
        key(KEY_RETURN)
        wait_until(lambda: viewer.focused() == heading, "the focus on the heading")
        wait_until(lambda: heading.get_extents(Atspi.CoordType.WINDOW).y != top, "the page scrolled to it")
        # The reading point is there: Tab goes on from the heading.
        node = self.move_focus(KEY_TAB, heading)
        self.assertEqual(describe(node), ("link", "link to the top"))
        # The end of the page keeps the heading below the top of the view; its entry stays chosen.
        selected = [c.get_name().strip() for c in viewer.all(ROLE.TABLE_CELL)
                    if has_state(c, Atspi.StateType.SELECTED) and c.get_parent() == contents]
        self.assertEqual(selected, ["Second part"])
        self.assertEqual(heading.get_attributes().get("level"), "2")

    def test_a_formula_is_read_once_with_its_source(self):
        viewer = self.viewer
        paragraph = wait_until(lambda: viewer.find(
            ROLE.PARAGRAPH, lambda n: "first paragraph" in n.get_text(0, -1)), "the formula's paragraph")
        text = paragraph.get_text(0, -1)
        # The MathML reads "E = m c 2" once; the visual copy ("E=mc") is no text of the paragraph.
        self.assertEqual(len(re.findall("E\\s*=", text)), 1, repr(text))
        formula = wait_until(lambda: viewer.find(ROLE.MATH, None), "the formula")
        self.assertIn("E = mc^2", (formula.get_name(), formula.get_description()))

    def test_changes_are_announced(self):
        viewer = self.viewer
        heard = []

        def listen(event):
            if event.source is not None and event.source.get_role() == ROLE.NOTIFICATION and event.detail1 == 1:
                heard.append(event.source.get_name())

        listener = Atspi.EventListener.new(listen)
        listener.register("object:state-changed:showing")
        try:
            viewer.click_menu("Find in Page...")
            entry = viewer.named(ROLE.TEXT, "Find in page")
            for text, said in [("part", r"^(\d+ of \d+|\d+ matches)$"), ("nowhere-at-all", r"^No matches$")]:
                entry.set_text_contents(text)
                wait_until(lambda: any(re.match(said, h) for h in heard), f"{said} announced: {heard}")
            viewer.click_menu("Zoom In")
            wait_until(lambda: "110%" in heard, f"the zoom level announced: {heard}")
            viewer.click_menu("Actual Size")
            wait_until(lambda: "100%" in heard, f"the zoom level announced: {heard}")
        finally:
            listener.deregister("object:state-changed:showing")


class AssistiveActivationTest(unittest.TestCase):
    """A link or button pressed through its accessible action counts as the reader's own press."""

    def setUp(self):
        self.viewer = Viewer("en_US.UTF-8")

    def tearDown(self):
        self.viewer.close()

    def test_copy_pressed_through_its_action_copies(self):
        clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
        clipboard.set_text("before", -1)
        clipboard.store()
        self.viewer.named(ROLE.PUSH_BUTTON, "Copy").do_action(0)
        wait_until(lambda: clipboard.wait_for_text() == "copy me\n" or clipboard.wait_for_text() == "copy me",
                   "the code block on the clipboard")
        self.viewer.named(ROLE.PUSH_BUTTON, "Copied")

    def test_a_link_pressed_through_its_action_opens_its_document(self):
        self.viewer.named(ROLE.LINK, "the other document").do_action(0)
        self.viewer.named(ROLE.HEADING, "Other document")


class CaretBrowsingTest(unittest.TestCase):
    def stored(self, viewer):
        path = os.path.join(viewer.home, "config", "Zerah", "Pevrana", "settings.db")
        if not os.path.exists(path):
            return None
        with sqlite3.connect(path) as db:
            row = db.execute("SELECT value FROM settings WHERE key = 'CaretBrowsing'").fetchone()
        return row[0] if row else None

    def test_f7_turns_caret_browsing_on_and_off_and_keeps_it(self):
        viewer = Viewer("en_US.UTF-8")
        try:
            self.assertIn(self.stored(viewer), (None, "0", "false"))
            viewer.named(ROLE.TABLE, "Contents").grab_focus()
            key(KEY_F7)
            on = wait_until(lambda: (lambda v: v if v not in (None, "0", "false") else None)(self.stored(viewer)),
                            "caret browsing stored as on")
            key(KEY_F7)
            wait_until(lambda: self.stored(viewer) not in (None, on), "caret browsing stored as off")
        finally:
            viewer.close()


class LargeTextTest(unittest.TestCase):
    def contents_width(self, viewer):
        return viewer.named(ROLE.TABLE, "Contents").get_extents(Atspi.CoordType.SCREEN).width

    def test_the_contents_keeps_its_width_and_the_divider_moves(self):
        widths = {}
        for scale in ("1", "1.5"):
            viewer = Viewer("en_US.UTF-8", GDK_DPI_SCALE=scale)
            try:
                widths[scale] = self.contents_width(viewer)
                if scale == "1.5":
                    divider = viewer.find(ROLE.SPLIT_PANE, None)
                    wider = divider.get_current_value() + 150
                    divider.set_current_value(wider)
                    wait_until(lambda: self.contents_width(viewer) >= widths["1.5"] + 100, "a wider contents")
            finally:
                viewer.close()
        self.assertGreaterEqual(widths["1.5"], widths["1"] * 0.9, widths)


if __name__ == "__main__":
    if not VIEWER:
        sys.exit("usage: AccessibilityTest.py VIEWER FIXTURE_FOLDER")
    bus = start_accessibility_bus()
    try:
        unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
    finally:
        bus.terminate()
