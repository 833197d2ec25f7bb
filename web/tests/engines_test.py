"""What a pupil does where the engines differ, in each engine installed: headless Chromium
always, Firefox ESR (Marionette) and WebKitGTK (WebKitWebDriver, MiniBrowser under Xvfb)
where they are. The click rule once the output scrolled, the keys of the help and of the
run, F5 that never reloads, saving under the typed name, the keyboard given back, and the
same displayed lines as the desktop.

    /usr/bin/python3 web/tests/engines_test.py   (ZURO_WEB_ENGINES=chromium,firefox,webkit to choose)
"""

import os
import pathlib
import sys
import time
import unittest

from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import engines  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
SITE = pathlib.Path(os.environ.get("ZURO_WEB_BUILD", ROOT / "build" / "web")) / "site"
END_MESSAGE = "ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ"
LABELS = {"ЗАПУСК": (312, 60), "СОХРАНИТЬ": (191, 60), "СПРАВКА": (63, 60)}

# The lines the desktop shows for each text, at its 455 px inner width in Liberation Sans
# 19 px. The comment of 39 characters is 449.6 px wide: it takes two lines there, and one
# where a thinner scroll bar leaves the text 450 px or more.
COMMENT_39 = "* ВВЕРХ ПРОГРАММА ВНИЗ СТРОКУ ТЕКСТ ТРИ"
WRAPS = {
    "39 characters": (COMMENT_39, 2),
    "words": ("ПСТ РАЗ ДВА ТРИ ЧЕТЫРЕ ПЯТЬ ШЕСТЬ СЕМЬ ВОСЕМЬ ДЕВЯТЬ ДЕСЯТЬ", 2),
    "a long word": ("ПСТ " + "Ж" * 40, 3),
    "digits": ("ВЫВ " + " ".join(["1234567890"] * 8), 3),
    "many words": ("* " + " ".join(["ПРОГРАММА"] * 20), 7),
}


class EngineTest(browser.Waiting, unittest.TestCase):
    start = None  # the engine's start function, set for each engine below

    @classmethod
    def setUpClass(cls):
        cls.server = browser.serving(str(SITE))
        cls.url = cls.server.__enter__()
        cls.engine = cls.start()

    @classmethod
    def tearDownClass(cls):
        cls.engine.quit()
        cls.server.__exit__(None, None, None)

    def setUp(self):
        self.engine.load(self.url)
        self.js("localStorage.clear()")
        self.load()

    def load(self):
        self.engine.load(self.url)
        self.wait_for(lambda: self.js("return document.documentElement.dataset.ready") == "true",
                      what="the page")

    # --- helpers ---------------------------------------------------------------------------

    def js(self, script, *args):
        return self.engine.js(script, *args)

    def click_at(self, x, y):
        self.engine.actions([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                              "actions": [{"type": "pointerMove", "x": int(x), "y": int(y), "origin": "viewport",
                                           "duration": 0},
                                          {"type": "pointerDown", "button": 0},
                                          {"type": "pointerUp", "button": 0}]}])

    def click_label(self, caption):
        left, top = self.js("const r = document.getElementById('Form1').getBoundingClientRect();"
                            "return [r.left, r.top]")
        x, y = LABELS[caption]
        self.click_at(left + x, top + y)

    def keys(self, *keys, held=None):
        """Each key pressed and released in turn, with the modifier `held` down throughout."""
        actions = [{"type": "keyDown", "value": held}] if held else []
        for key in keys:
            for character in ([key] if len(key) == 1 else list(key)):
                actions += [{"type": "keyDown", "value": character}, {"type": "keyUp", "value": character}]
        if held:
            actions.append({"type": "keyUp", "value": held})
        self.engine.actions([{"type": "key", "id": "keyboard", "actions": actions}])

    def value(self, element_id):
        return self.js("return document.getElementById(arguments[0]).value", element_id)

    def shown(self, element_id):
        return self.js("return !document.getElementById(arguments[0]).hidden", element_id)

    def focused(self):
        return self.js("return document.activeElement && document.activeElement.id")

    def set_program(self, text):
        self.js("const area = document.getElementById('Memo1'); area.focus();"
                "area.value = arguments[0]; area.dispatchEvent(new Event('input'));", text)

    def output_lines(self):
        text = self.js("return document.getElementById('Output').textContent")
        return text.split("\n")[:-1] if text else []

    def run_to_end(self):
        self.keys(Keys.F5, "+", "+", "+")
        self.wait_for(lambda: END_MESSAGE in self.output_lines(), what="the end of the run")

    def machine_counter(self):
        text = self.js("return document.getElementById('MachineCounter').textContent")
        return int(text.split()[1].rstrip(":")) if text else None

    def show_help(self):
        self.keys(Keys.F1)
        self.wait_for(lambda: self.shown("Memo2"), what="the help")

    def viewer_top(self):
        return self.js("return document.getElementById('Memo2').scrollTop")

    def manual_url_from_f1(self):
        self.js("window.openedPages = []; window.open = (url) => { window.openedPages.push(url); return null; }")
        self.keys(Keys.F1)
        opened = self.wait_for(lambda: self.js("return window.openedPages"), what="the manual's page")
        self.assertEqual(len(opened), 1)
        return opened[0]

    # --- the click rule ----------------------------------------------------------------------

    def test_a_click_on_the_green_field_closes_the_run_window_after_the_output_scrolled(self):
        self.set_program("ЗАГ 7\n" + "ВЫВ\n" * 30)
        self.run_to_end()
        self.assertGreater(self.js("return document.getElementById('Output').scrollTop"), 0)
        left, top, width, height = self.js("const r = document.getElementById('Output').getBoundingClientRect();"
                                           "return [r.left, r.top, r.width, r.height]")
        # A click on the scroll bar only scrolls; one on the lines closes.
        self.click_at(left + width - 3, top + height / 2)
        time.sleep(0.1)
        self.assertTrue(self.shown("Form2"))
        self.click_at(left + width / 3, top + height / 2)
        self.wait_for(lambda: not self.shown("Form2"), what="the run window to close")
        self.assertEqual(self.focused(), "Memo1")

    # --- the help ----------------------------------------------------------------------------

    def test_the_help_holds_the_keyboard_and_gives_it_back(self):
        # The editor's text has the keyboard from the start.
        self.keys("ЗАГ 5")
        self.assertEqual(self.value("Memo1"), "ЗАГ 5\n")
        self.set_program("ЗАГ 5")
        self.show_help()
        help_text = self.value("Memo2")
        self.keys(Keys.PAGE_DOWN, Keys.ARROW_DOWN, Keys.BACKSPACE, Keys.ENTER, "абв", Keys.TAB, Keys.F5)
        self.assertEqual(self.value("Memo1"), "ЗАГ 5")
        self.assertEqual(self.value("Memo2"), help_text)
        self.assertFalse(self.shown("Form2"))
        kept = self.viewer_top()
        self.assertGreater(kept, 0)
        self.keys(Keys.ESCAPE)
        self.assertFalse(self.shown("Memo2"))
        # The editor's text has the keyboard again, and the help reopens where it was left.
        self.keys(Keys.END, Keys.ENTER, "ВЫВ")
        self.assertEqual(self.value("Memo1"), "ЗАГ 5\nВЫВ")
        self.show_help()
        self.assertEqual(self.viewer_top(), kept)
        self.keys(Keys.END)
        self.assertGreater(self.viewer_top(), kept)
        self.keys(Keys.HOME)
        self.assertEqual(self.viewer_top(), 0)
        # Shift with the arrows selects, for Ctrl+C.
        self.js("document.getElementById('Memo2').setSelectionRange(0, 0)")
        self.keys(Keys.ARROW_DOWN, Keys.ARROW_DOWN, held=Keys.SHIFT)
        self.assertGreater(self.js("return document.getElementById('Memo2').selectionEnd"), 0)
        # A click closes it too, and the keyboard comes back just the same.
        left, top = self.js("const r = document.getElementById('Form1').getBoundingClientRect(); return [r.left, r.top]")
        self.click_at(left + 200, top + 120)
        self.wait_for(lambda: not self.shown("Memo2"), what="the help to close")
        self.keys("!")
        self.assertEqual(self.value("Memo1"), "ЗАГ 5\nВЫВ!")

    def test_a_section_number_and_enter_go_to_it_and_f1_opens_the_manual_there(self):
        self.show_help()
        self.assertRegex(self.manual_url_from_f1(), r"/manual\.html$")
        places = {}
        for typed, anchor in (("5", "section-5"), ("5.3", "exercise-5-3"), ("6", "section-6"), ("12", "section-12")):
            with self.subTest(typed=typed):
                self.keys(*typed)
                self.assertEqual(self.js("return document.getElementById('ViewerNote').textContent"), typed)
                self.keys(Keys.ENTER)
                self.assertFalse(self.shown("ViewerNote"))
                places[typed] = self.viewer_top()
                self.assertRegex(self.manual_url_from_f1(), rf"/manual\.html#{anchor}$")
        self.assertLess(places["5"], places["5.3"])
        self.assertLess(places["5.3"], places["6"])
        self.assertLess(places["6"], places["12"])
        # The manual's page has the section's anchor.
        page = self.js("return fetch('manual.html').then((r) => r.text())")
        self.assertIn('id="section-12"', page)

    def test_ctrl_f_finds_in_the_help_and_escape_closes_the_field_then_the_help(self):
        self.set_program("ЗАГ 5")
        self.show_help()
        self.keys("f", held=Keys.CONTROL)
        self.assertTrue(self.shown("ViewerFind"))
        self.assertEqual(self.focused(), "ViewerFind")
        self.keys("ЯЧЕЙК")
        selected = lambda: self.js("const v = document.getElementById('Memo2');"  # noqa: E731
                                   "return [v.selectionStart, v.value.slice(v.selectionStart, v.selectionEnd)]")
        first, text = selected()
        self.assertEqual(text.upper(), "ЯЧЕЙК")
        self.assertGreater(self.viewer_top(), 0)
        self.keys(Keys.ENTER)
        second, _ = selected()
        self.assertGreater(second, first)
        self.keys(Keys.F3)
        third, _ = selected()
        self.assertGreater(third, second)
        self.keys(Keys.F3, held=Keys.SHIFT)
        self.assertEqual(selected()[0], second)
        self.keys(Keys.ESCAPE)
        self.assertFalse(self.shown("ViewerFind"))
        self.assertTrue(self.shown("Memo2"))
        self.keys(Keys.ESCAPE)
        self.assertFalse(self.shown("Memo2"))
        self.assertEqual(self.value("Memo1"), "ЗАГ 5")
        self.assertEqual(self.focused(), "Memo1")

    # --- the run's keys ----------------------------------------------------------------------

    def test_one_f2_shows_the_machine_view_in_every_run_and_the_run_keeps_the_keyboard(self):
        self.set_program("ПРИ 1\nВЫВ\nВВХ 2")
        for run in range(2):
            with self.subTest(run=run):
                self.keys(Keys.F5)
                self.assertTrue(self.shown("Form2"))
                self.keys(Keys.F2)
                self.assertTrue(self.shown("MachineView"))
                left, top = self.js("const r = document.getElementById('MachineView').getBoundingClientRect();"
                                    "return [r.left, r.top]")
                self.click_at(left + 100, top + 150)
                self.keys(" ")
                self.assertEqual(self.js("return document.getElementById('CornerNote').textContent"), "ПАУЗА")
                self.keys(Keys.ESCAPE)
                self.assertFalse(self.shown("Form2"))
                self.assertFalse(self.shown("MachineView"))
                self.assertEqual(self.focused(), "Memo1")

    def test_f5_runs_or_does_nothing_and_never_reloads_the_page(self):
        self.js("window.stillHere = true; window.f5Kept = [];"
                "window.addEventListener('keydown', (e) => { if (e.key === 'F5') window.f5Kept.push(e.defaultPrevented); });")
        self.set_program("ВВД ?")
        self.keys(Keys.F5)  # runs
        self.assertTrue(self.shown("Form2"))
        self.keys(Keys.F5)  # over the run window: nothing
        self.keys(Keys.ESCAPE)
        self.show_help()
        self.keys(Keys.F5)  # over the help: nothing
        self.keys(Keys.ESCAPE)
        self.keys(Keys.TAB)  # the text keeps the keyboard, as on the desktop
        self.assertEqual(self.focused(), "Memo1")
        self.keys(Keys.F5)
        self.wait_for(lambda: self.shown("Form2"), what="the run after Tab")
        self.keys(Keys.ESCAPE)
        self.set_program("ДЕЛ 0")
        self.keys(Keys.F5)
        self.wait_for(lambda: self.js("return document.getElementById('ErrorBox').open"), what="the error box")
        self.keys(Keys.F5)  # over the error box: nothing
        self.keys(Keys.ENTER)
        self.wait_for(lambda: not self.js("return document.getElementById('ErrorBox').open"), what="the box to close")
        # The run window has the keyboard again: Space goes on after the failing step.
        self.assertEqual(self.focused(), "Output")
        self.keys(Keys.ESCAPE)
        self.assertEqual(self.focused(), "Memo1")
        self.assertTrue(self.js("return window.stillHere === true"))
        self.assertEqual(self.js("return window.f5Kept"), [True] * 6)

    # --- saving --------------------------------------------------------------------------------

    def test_saving_without_a_picker_asks_for_the_name_and_adds_zur(self):
        # The page's policy lets no script fetch the download's blob: the blob is read as the
        # page makes it.
        self.js("window.showSaveFilePicker = undefined; window.savedFiles = [];"
                "const blobs = new Map(); const makeUrl = URL.createObjectURL;"
                "URL.createObjectURL = (blob) => { const url = makeUrl(blob); blobs.set(url, blob); return url; };"
                "HTMLAnchorElement.prototype.click = function () {"
                "  const name = this.download;"
                "  blobs.get(this.href).arrayBuffer().then((b) => window.savedFiles.push([name, b.byteLength]));"
                "};")
        self.set_program("ПСТ ПРИВЕТ")
        cases = [("ПРИВЕТ", "ПРОГРАММА", "ПРИВЕТ.ZUR"), ("ПРИВЕТ.ZUR", "ПРИВЕТ", "ПРИВЕТ.ZUR.ZUR"),
                 ("ЕЩЁ", "ПРИВЕТ.ZUR", "ЕЩЁ.ZUR")]
        for typed, offered, saved in cases:
            with self.subTest(typed=typed):
                self.js("window.savedFiles = []")
                self.keys("s", held=Keys.CONTROL)
                self.wait_for(lambda: self.js("return document.getElementById('SaveBox').open"), what="the name dialog")
                self.assertEqual(self.value("SaveName"), offered)
                self.keys(typed, Keys.ENTER)
                self.assertEqual(self.wait_for(lambda: self.js("return window.savedFiles"), what="the file"),
                                 [[saved, len("ПСТ ПРИВЕТ")]])
                self.assertEqual(self.focused(), "Memo1")
        # Escape saves nothing and gives the keyboard back.
        self.js("window.savedFiles = []")
        self.click_label("СОХРАНИТЬ")
        self.wait_for(lambda: self.js("return document.getElementById('SaveBox').open"), what="the name dialog")
        self.keys(Keys.ESCAPE)
        time.sleep(0.2)
        self.assertEqual(self.js("return window.savedFiles"), [])
        self.assertEqual(self.focused(), "Memo1")

    # --- the lines -----------------------------------------------------------------------------

    def test_a_program_shows_the_desktops_lines(self):
        self.assertEqual(self.js("return document.getElementById('Memo1').clientWidth"
                                 " - parseFloat(getComputedStyle(document.getElementById('Memo1')).paddingRight)"
                                 " + 4"), 455)
        for name, (text, displayed) in WRAPS.items():
            with self.subTest(case=name):
                self.load()
                self.set_program(text + "\nНОН")
                self.keys(Keys.F5, Keys.F2, "+", "+", "+")
                self.wait_for(lambda: END_MESSAGE in self.output_lines(), what="the end")
                self.wait_for(lambda: self.machine_counter() == displayed + 1, seconds=2,
                              what=f"the counter on displayed line {displayed + 1}")

    def test_a_comment_of_39_characters_keeps_the_jumps_of_the_desktop(self):
        self.set_program(f"ПСТ А\nВНЗ 3\n{COMMENT_39}\nПСТ Б\nПСТ В\nПСТ Г")
        self.run_to_end()
        self.assertEqual(self.output_lines(), ["А", "Б", "В", "Г", END_MESSAGE])


def engine_cases():
    """One TestCase class for each engine installed."""
    cases = {}
    for name, start in engines.available_engines().items():
        title = f"{name.capitalize()}Test"
        cases[title] = type(title, (EngineTest,), {"start": staticmethod(start)})
    return cases


globals().update(engine_cases())
del EngineTest

if __name__ == "__main__":
    unittest.main(verbosity=2)
