"""The page in headless Chromium, driven as a person uses it: clicks at the layout's
coordinates, keys, the file fallbacks, a run with answers and failures, the learner's keys.

    /usr/bin/python3 web/tests/page_test.py   (ZURO_WEB_BUILD: the page's build folder)
"""

import base64
import os
import pathlib
import subprocess
import sys
import tempfile
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("ZURO_WEB_BUILD", ROOT / "build" / "web"))
SITE = BUILD / "site"
END_MESSAGE = "ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ"
EDITOR_PLACE = (347, 260)

# The editor's controls: left, top, width, height within the window.
EDITOR_LAYOUT = {
    "Label1": (16, 16, 99, 24),    # ОТКРЫТЬ
    "Label5": (120, 16, 152, 24),  # О ПРОГРАММЕ
    "Label2": (280, 16, 97, 24),   # ЗАКРЫТЬ
    "Label8": (384, 16, 93, 24),   # ДВИГАТЬ
    "Label4": (16, 48, 95, 24),    # СПРАВКА
    "Label3": (128, 48, 127, 24),  # СОХРАНИТЬ
    "Label7": (272, 48, 80, 24),   # ЗАПУСК
    "Label6": (368, 48, 97, 24),   # СОЗДАТЬ
    "Shape1": (0, 0, 9, 249),
    "Shape2": (8, 0, 473, 9),
    "Shape3": (8, 240, 473, 9),
    "Memo1": (10, 72, 470, 153),
}
MOVE_PANEL_LAYOUT = {
    "Panel1": (8, 8, 473, 233),
    "Label9": (8 + 208, 8 - 16, 53, 110),
    "Label10": (8 + 296, 8 + 64, 245, 110),
    "Label11": (8 - 96, 8 + 64, 245, 110),
    "Label12": (8 + 208, 8 + 128, 53, 110),
    "Label13": (8 + 216, 8 + 80, 50, 71),
}
RUN_LAYOUT = {
    "Output": (8, 8, 385, 313),
    "InputPanel": (8, 8, 385, 313),
    "Edit1": (8 + 80, 8 + 168, 217, 33),
    "Yes": (8 + 176, 8 + 208, 27, 24),
}
# Where a click on each command lands: the middle of its label.
COMMANDS = {name: (left + width // 2, top + height // 2)
            for name, (left, top, width, height) in EDITOR_LAYOUT.items() if name.startswith("Label")}


def cp1251_text(path):
    data = pathlib.Path(path).read_bytes().split(b"\0")[0].decode("cp1251", errors="replace")
    return data.replace("\r\n", "\n").replace("\r", "\n")


class PageTest(browser.Waiting, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.downloads = tempfile.mkdtemp(prefix="zuro-downloads-")
        cls.server = browser.serving(str(SITE))
        cls.url = cls.server.__enter__()
        cls.driver = browser.start_chromium(cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.__exit__(None, None, None)

    def setUp(self):
        self.driver.get(self.url)
        self.driver.execute_script("localStorage.clear()")
        self.load()
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))

    def load(self, url=None):
        self.driver.get(url or self.url)
        self.wait_for(lambda: self.js("return document.documentElement.dataset.ready") == "true")

    # --- helpers ---------------------------------------------------------------------------

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def rect(self, element_id):
        return self.js("const r = document.getElementById(arguments[0]).getBoundingClientRect();"
                       "return [r.left, r.top, r.width, r.height];", element_id)

    def editor_origin(self):
        left, top, _, _ = self.rect("Form1")
        return int(left), int(top)

    def run_origin(self):
        left, top, _, _ = self.rect("Form2")
        return int(left), int(top)

    def click_at(self, x, y, double=False):
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(x), int(y))
        if double:
            actions.pointer_action.double_click()
        else:
            actions.pointer_action.click()
        actions.perform()

    def click_command(self, name):
        x, y = COMMANDS[name]
        left, top = self.editor_origin()
        self.click_at(left + x, top + y)

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def set_program(self, text):
        self.js("const area = document.getElementById('Memo1'); area.focus();"
                "area.value = arguments[0]; area.dispatchEvent(new Event('input'));", text)

    def shown(self, element_id):
        return self.js("return !document.getElementById(arguments[0]).hidden", element_id)

    def output_lines(self):
        # Each line ends with a break; blocks out of sight keep their text but show none.
        text = self.js("return document.getElementById('Output').textContent")
        if text == "":
            return []
        return text.split("\n")[:-1] if text.endswith("\n") else text.split("\n")

    def machine(self, row):
        return self.js("return document.getElementById(arguments[0]).textContent", row)

    def counter(self):
        text = self.machine("MachineCounter")
        return int(text.split()[1].rstrip(":")) if text else None

    def steps(self):
        return int(self.machine("MachineSteps").split()[-1])

    def run_to_end(self):
        self.click_command("Label7")
        self.wait_for(lambda: END_MESSAGE in self.output_lines(), what="the end message")

    def assert_layout(self, layout, origin):
        for name, (left, top, width, height) in layout.items():
            x, y, w, h = self.rect(name)
            with self.subTest(control=name):
                self.assertAlmostEqual(x - origin[0], left, delta=2)
                self.assertAlmostEqual(y - origin[1], top, delta=2)
                self.assertAlmostEqual(w, width, delta=2)
                self.assertAlmostEqual(h, height, delta=2)

    # --- layout ----------------------------------------------------------------------------

    def test_controls_stand_at_their_layout_places(self):
        self.assertEqual(self.editor_origin(), EDITOR_PLACE)
        self.assertEqual(self.rect("Form1")[2:], [488, 249])
        self.assert_layout(EDITOR_LAYOUT, EDITOR_PLACE)
        colours = self.js("""return ['Form1', 'Label1', 'Memo1', 'Shape1'].map((id) => {
            const s = getComputedStyle(document.getElementById(id));
            return [s.backgroundColor, s.color, s.fontSize, s.fontFamily]; })""")
        self.assertEqual(colours[0][0], "rgb(255, 0, 255)")
        self.assertEqual(colours[1][1], "rgb(0, 128, 0)")
        self.assertEqual(colours[2][1:3], ["rgb(0, 0, 255)", "19px"])
        self.assertEqual(colours[3][0], "rgb(0, 255, 255)")
        self.assertTrue(colours[1][3].startswith("Arial"))

        self.click_command("Label8")
        self.assert_layout(MOVE_PANEL_LAYOUT, EDITOR_PLACE)
        self.click_at(EDITOR_PLACE[0] + 8 + 216 + 25, EDITOR_PLACE[1] + 8 + 80 + 35)

        self.set_program("ВВД ЧИСЛО?\n")
        self.click_command("Label7")
        self.wait_for(lambda: self.shown("InputPanel"), what="the input panel")
        run = self.run_origin()
        self.assertEqual(run, (EDITOR_PLACE[0] + 50, EDITOR_PLACE[1] - 50))
        self.assertEqual(self.rect("Form2")[2:], [400, 329])
        self.assert_layout(RUN_LAYOUT, run)

    def test_editor_fits_a_small_page(self):
        self.driver.set_window_size(700, 500)
        try:
            self.load()
            left, top, width, height = self.rect("Form1")
            inner = self.js("return [innerWidth, innerHeight]")
            self.assertEqual((width, height), (488, 249))
            self.assertLessEqual(left + width, inner[0])
            self.assertLessEqual(top + height, inner[1])
            self.assertGreaterEqual(min(left, top), 0)
        finally:
            self.driver.set_window_size(1280, 900)

    # --- labels ----------------------------------------------------------------------------

    def test_new_empties_the_editor_and_a_run_then_shows_only_the_end_message(self):
        self.set_program("ПСТ ПРИВЕТ\n")
        self.click_command("Label6")
        self.assertEqual(self.js("return document.getElementById('Memo1').value"), "")
        self.run_to_end()
        self.assertEqual(self.output_lines(), [END_MESSAGE])
        left, top = self.run_origin()
        self.click_at(left + 100, top + 100)
        self.wait_for(lambda: not self.shown("Form2"), what="the run window to close")
        self.assertEqual(self.js("return document.activeElement.id"), "Memo1")

    def test_viewer_shows_each_text_and_a_click_hides_it(self):
        for label, name in (("Label4", "2.TXT"), ("Label5", "1.TXT")):
            with self.subTest(text=name):
                self.click_command(label)
                self.wait_for(lambda: self.shown("Memo2"), what="the viewer")
                self.assertEqual(self.js("return document.getElementById('Memo2').value"),
                                 cp1251_text(ROOT / "data" / name))
                left, top = self.editor_origin()
                self.click_at(left + 200, top + 120)
                self.wait_for(lambda: not self.shown("Memo2"), what="the viewer to hide")

    def test_a_missing_viewer_text_is_reported_and_the_viewer_stays_hidden(self):
        self.js("window.fetch = () => Promise.resolve(new Response('', {status: 404, statusText: 'Not Found'}))")
        self.click_command("Label4")
        self.wait_for(lambda: self.js("return document.getElementById('ErrorBox').open"), what="the box")
        text = self.js("return document.getElementById('ErrorText').textContent")
        self.assertRegex(text, r'^Cannot open file "http://127\.0\.0\.1:\d+/2\.TXT"\. Not Found\.$')
        self.click_at(*self.center_of("ErrorOk"))
        self.assertFalse(self.shown("Memo2"))
        # The editor's text has the keyboard again once the box is closed.
        self.assertEqual(self.js("return document.activeElement.id"), "Memo1")

    def center_of(self, element_id):
        x, y, w, h = self.rect(element_id)
        return x + w / 2, y + h / 2

    def test_move_panel_arrows_move_the_editor_and_a_double_click_counts_once(self):
        self.click_command("Label8")
        self.assertTrue(self.shown("Panel1"))
        moves = [("Label9", (0, -30)), ("Label10", (30, 0)), ("Label11", (-30, 0)), ("Label12", (0, 30))]
        for arrow, (dx, dy) in moves:
            with self.subTest(arrow=arrow):
                before = self.editor_origin()
                self.click_at(*self.center_of(arrow))
                self.assertEqual(self.editor_origin(), (before[0] + dx, before[1] + dy))
        before = self.editor_origin()
        self.click_at(*self.center_of("Label9"), double=True)
        self.assertEqual(self.editor_origin(), (before[0], before[1] - 30))
        # The commands are covered until the check mark hides the panel.
        self.click_command("Label6")
        self.assertTrue(self.shown("Panel1"))
        self.click_at(*self.center_of("Label13"))
        self.assertFalse(self.shown("Panel1"))

    def test_editor_keys_act_as_their_labels_while_nothing_covers_them(self):
        self.js("window.showSaveFilePicker = undefined")
        self.set_program("ПСТ КЛАВИША")
        self.keys(Keys.F1)
        self.wait_for(lambda: self.shown("Memo2"), what="the help text")
        # The viewer covers the labels: F5 does not run.
        self.keys(Keys.F5)
        self.assertFalse(self.shown("Form2"))
        left, top = self.editor_origin()
        self.click_at(left + 200, top + 120)
        self.driver.find_element("id", "Memo1").click()
        self.keys(Keys.F5)
        self.wait_for(lambda: END_MESSAGE in self.output_lines(), what="the run")
        self.assertEqual(self.output_lines(), ["КЛАВИША", END_MESSAGE])
        self.keys(Keys.ESCAPE)
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("s").key_up(Keys.CONTROL).perform()
        self.accept_file_name("ПРОГРАММА")
        self.assertEqual(self.downloaded("ПРОГРАММА.ZUR"), "ПСТ КЛАВИША".encode("cp1251"))
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("n").key_up(Keys.CONTROL).perform()
        self.assertEqual(self.js("return document.getElementById('Memo1').value"), "")

    def test_close_ends_the_session_and_offers_to_start_again(self):
        self.set_program("ПСТ ОСТАЛОСЬ\n")
        self.click_command("Label2")
        self.assertFalse(self.shown("Form1"))
        self.assertTrue(self.shown("Closed"))
        self.assertIn("ЗАКРЫТО", self.js("return document.getElementById('Closed').innerText"))
        self.assertEqual(tuple(self.rect("Closed")[:2]), EDITOR_PLACE)
        self.click_at(*self.center_of("Restart"))
        self.wait_for(lambda: self.js("return document.documentElement.dataset.ready") == "true"
                      and self.shown("Form1"), what="a new session")
        self.assertEqual(self.js("return document.getElementById('Memo1').value"), "ПСТ ОСТАЛОСЬ\n")

    def test_program_is_kept_across_a_reload(self):
        self.assertEqual(self.js("return document.getElementById('Memo1').value"), "\n")
        area = self.driver.find_element("id", "Memo1")
        area.send_keys("ЗАГ 2", Keys.ENTER, "ВЫВ")
        self.load()
        self.assertEqual(self.js("return document.getElementById('Memo1').value"), "ЗАГ 2\nВЫВ\n")

    # Storage that takes only values of up to six characters, as a nearly full one does.
    REFUSING_STORAGE = ("const keep = Storage.prototype.setItem;"
                        "Storage.prototype.setItem = function (key, value) {"
                        "  if (String(value).length > 6) throw new DOMException('full', 'QuotaExceededError');"
                        "  return keep.call(this, key, value); };"
                        "window.storageWorksAgain = () => { Storage.prototype.setItem = keep; };")

    def storage_note(self):
        return self.js("const note = document.getElementById('StorageNote');"
                       "return note.hidden ? null : note.textContent;")

    def test_a_program_the_storage_refuses_stays_and_is_noted_until_kept(self):
        area = self.driver.find_element("id", "Memo1")
        area.send_keys("ЗАГ 1")
        self.js(self.REFUSING_STORAGE)
        self.assertIsNone(self.storage_note())
        area.send_keys(Keys.ENTER, "ВЫВ")
        self.assertIn("НЕ СОХРАНИЛ", self.storage_note())
        self.assertEqual(self.js("return document.getElementById('Memo1').value"), "ЗАГ 1\nВЫВ\n")
        self.click_at(*self.center_of("StorageNote"))
        self.assertIsNone(self.storage_note())
        area.send_keys(" ")
        self.assertIn("НЕ СОХРАНИЛ", self.storage_note(), "said again while keeping fails")
        # A new session finds the older program, and is told so.
        self.load()
        self.assertEqual(self.js("return document.getElementById('Memo1').value"), "ЗАГ 1\n")
        self.assertIn("РАНЬШЕ", self.storage_note())
        # Once keeping works, the note of the refusal goes.
        self.js(self.REFUSING_STORAGE)
        area = self.driver.find_element("id", "Memo1")
        area.send_keys("2")
        self.assertIn("НЕ СОХРАНИЛ", self.storage_note())
        self.js("window.storageWorksAgain()")
        area.send_keys("3")
        self.assertIsNone(self.storage_note())
        text = self.js("return document.getElementById('Memo1').value")
        self.load()
        self.assertEqual(self.js("return document.getElementById('Memo1').value"), text)
        self.assertIsNone(self.storage_note())

    def inline_script_runs(self):
        """Whether the page lets a script written into it run: its policy forbids that."""
        return self.js("const script = document.createElement('script');"
                       "script.textContent = 'window.injected = true';"
                       "document.head.append(script); return window.injected === true;")

    def test_the_page_runs_no_script_written_into_it(self):
        policy = self.js("return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
        self.assertIn("script-src 'self'", policy)
        self.assertNotIn("unsafe-inline", policy.split("script-src")[1].split(";")[0])
        self.assertFalse(self.inline_script_runs())
        self.set_program("ЗАГ 2\nУМН 21\nВЫВ")
        self.run_to_end()
        self.assertEqual(self.output_lines(), ["42", END_MESSAGE])

    def test_editor_keeps_only_what_a_program_file_can_hold(self):
        area = self.driver.find_element("id", "Memo1")
        area.send_keys("ПСТ Ωé€")
        self.assertEqual(self.js("return document.getElementById('Memo1').value"), "ПСТ ??€\n")

    # --- files -----------------------------------------------------------------------------

    def accept_file_name(self, offered):
        """Where there is no save picker the page asks for the name: Enter takes the one offered."""
        self.wait_for(lambda: self.js("return document.getElementById('SaveBox').open"), what="the name dialog")
        self.assertEqual(self.js("return document.getElementById('SaveName').value"), offered)
        self.keys(Keys.ENTER)
        self.wait_for(lambda: not self.js("return document.getElementById('SaveBox').open"),
                      what="the name dialog to close")

    def open_through_the_field(self, path):
        self.js("window.showOpenFilePicker = undefined; HTMLInputElement.prototype.click = function () {}")
        self.click_command("Label1")
        self.driver.find_element("id", "OpenInput").send_keys(str(path))

    def test_a_file_beyond_the_pages_capacity_is_refused_at_once(self):
        huge = pathlib.Path(self.downloads).parent / "zuro-huge.ZUR"
        with open(huge, "wb") as file:
            file.write("ПСТ начало\r\n".encode("cp1251"))
            file.truncate(60 * 1000 * 1000)  # sparse: costs no disk
        try:
            began = time.monotonic()
            self.open_through_the_field(huge)
            self.assertEqual(self.error_box_text(), "Text exceeds memo capacity.")
            self.assertLess(time.monotonic() - began, 10)
        finally:
            huge.unlink()
        self.assertEqual(self.js("return document.getElementById('Memo1').value"), "\n")

    # The lines beyond the store are not read at the run start; the run still ends where
    # the editor's full count says, also after a jump beyond the store.
    def test_a_program_longer_than_the_store_ends_where_the_editor_ends(self):
        self.js("const area = document.getElementById('Memo1');"
                "area.value = ['ВНЗ 32003', ...Array(32004).fill('ПРИ 1')].join('\\n');"
                "area.dispatchEvent(new Event('input'));")
        self.run_to_end()
        self.keys(Keys.F2)
        self.wait_for(lambda: self.counter() == 32005, seconds=5, what="the counter on the last line")
        self.assertEqual(self.output_lines(), [END_MESSAGE])

    def downloaded(self, name):
        path = os.path.join(self.downloads, name)
        self.wait_for(lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload"),
                      what=f"the download {name}")
        return pathlib.Path(path).read_bytes()

    def test_open_and_save_through_the_fallbacks_write_the_desktops_bytes(self):
        self.js("delete window.showOpenFilePicker; delete window.showSaveFilePicker;"
                "window.showOpenFilePicker = undefined; window.showSaveFilePicker = undefined;")
        source = pathlib.Path(self.downloads).parent / "zuro-lf-only.ZUR"
        source.write_bytes("ЗАГ 2\nУМН 21\rВЫВ".encode("cp1251"))
        try:
            # The file field stands in for the picker: the label opens it, the test fills it.
            self.js("HTMLInputElement.prototype.click = function () {}")
            self.click_command("Label1")
            self.driver.find_element("id", "OpenInput").send_keys(str(source))
            self.wait_for(lambda: self.js("return document.getElementById('Memo1').value") == "ЗАГ 2\nУМН 21\nВЫВ",
                          what="the opened text")
        finally:
            source.unlink()
        self.click_command("Label3")
        self.accept_file_name("zuro-lf-only")
        self.assertEqual(self.downloaded("zuro-lf-only.ZUR"), "ЗАГ 2\r\nУМН 21\r\nВЫВ".encode("cp1251"))

        os.remove(os.path.join(self.downloads, "zuro-lf-only.ZUR"))
        self.click_command("Label6")
        self.click_command("Label3")
        self.accept_file_name("zuro-lf-only")
        self.assertEqual(self.downloaded("zuro-lf-only.ZUR"), b"")

    def stored_files(self):
        """The files in the page's own storage folder, by name, with their bytes."""
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            (async () => {
              const folder = await navigator.storage.getDirectory();
              const files = {};
              for await (const [name, handle] of folder.entries())
                files[name] = [...new Uint8Array(await (await handle.getFile()).arrayBuffer())];
              return files;
            })().then(done, (failure) => done(String(failure)));""")

    def test_the_save_picker_is_offered_the_typed_name_with_zur_and_lists_only_program_files(self):
        # The picker stands for Chromium's, pressed Save at once: it makes the file it offers,
        # in the page's own storage folder, and hands it back (picker_test.py drives the real
        # one).
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            navigator.storage.getDirectory().then(async (folder) => {
              for await (const name of folder.keys()) await folder.removeEntry(name);
            }).then(done);""")
        self.js("""window.pickerOptions = [];
            window.showSaveFilePicker = async (options) => {
              window.pickerOptions.push(options);
              const folder = await navigator.storage.getDirectory();
              return folder.getFileHandle(options.suggestedName, { create: true });
            };""")
        cases = [("ПРИВЕТ", "ПРОГРАММА", ["ПРИВЕТ.ZUR"]),
                 ("ПРИВЕТ.ZUR", "ПРИВЕТ", ["ПРИВЕТ.ZUR", "ПРИВЕТ.ZUR.ZUR"])]
        for typed, offered, files in cases:
            with self.subTest(typed=typed):
                self.set_program(f"ПСТ {typed}")
                self.click_command("Label3")
                self.wait_for(lambda: self.js("return document.getElementById('SaveBox').open"), what="the name dialog")
                self.assertEqual(self.js("return document.getElementById('SaveName').value"), offered)
                self.keys(typed, Keys.ENTER)
                saved = f"{typed}.ZUR"
                self.wait_for(lambda: sorted(self.stored_files()) == files
                              and self.stored_files()[saved] == list(f"ПСТ {typed}".encode("cp1251")),
                              what=f"the files {files}")
                (options,) = self.js("return window.pickerOptions")
                self.assertEqual(options["suggestedName"], saved)
                # «ФАЙЛЫ ЗУРО», the pickers' filter, takes the name saved and no other text files.
                (kind,) = options["types"]
                self.assertEqual(kind["description"], "ФАЙЛЫ ЗУРО")
                self.assertEqual(list(kind["accept"].values()), [[".ZUR"]])
                self.assertNotIn("text/plain", kind["accept"])
                self.assertEqual(self.js("return document.activeElement.id"), "Memo1")
                self.js("window.pickerOptions = []")

    # --- the run window --------------------------------------------------------------------

    def error_box_text(self):
        return self.wait_for(lambda: self.js("const box = document.getElementById('ErrorBox');"
                                             "return box.open && document.getElementById('ErrorText').textContent"),
                             what="the error box")

    def answer(self, text):
        field = self.driver.find_element("id", "Edit1")
        field.clear()
        field.send_keys(text)
        self.click_at(*self.center_of("Yes"))

    def test_a_run_with_a_rejected_answer_an_answer_and_a_failing_step(self):
        self.set_program("ПСТ СЧИТАЮ\nВВД ЧИСЛО?\nВВД ЕЩЁ?\nВЫВ\nДЕЛ 0\nПСТ КОНЕЦ")
        self.click_command("Label7")
        self.assertEqual(self.js("return document.activeElement.id"), "Output")
        self.wait_for(lambda: self.shown("InputPanel"), what="the input request")
        self.assertEqual(self.js("return document.getElementById('Prompt').textContent"), "ЧИСЛО?")
        # Enter does not answer.
        field = self.driver.find_element("id", "Edit1")
        field.send_keys("abc", Keys.ENTER)
        time.sleep(0.1)
        self.assertTrue(self.shown("InputPanel"))
        self.click_at(*self.center_of("Yes"))
        self.assertEqual(self.error_box_text(), "'abc' is not a valid integer value.")
        self.assertEqual(self.js("return document.getElementById('ErrorBox').querySelector('.title').textContent"), "ЗУРО")
        self.keys(Keys.F2)  # the box is modal: the run's keys wait too
        self.assertFalse(self.shown("MachineView"))
        # The ticks wait while the box is open: the next request has not come.
        time.sleep(0.2)
        self.assertEqual(self.js("return document.getElementById('Prompt').textContent"), "ЧИСЛО?")
        self.click_at(*self.center_of("ErrorOk"))
        # The rejected answer stays in the field and the panel stays, but the run goes on
        # to the next request.
        self.assertEqual(field.get_attribute("value"), "abc")
        self.wait_for(lambda: self.js("return document.getElementById('Prompt').textContent") == "ЕЩЁ?",
                      what="the next request")
        self.answer("5")
        self.assertEqual(self.error_box_text(), "Division by zero.")
        lines_while_open = self.output_lines()
        time.sleep(0.2)
        self.assertEqual(self.output_lines(), lines_while_open)
        self.click_at(*self.center_of("ErrorOk"))
        # A failing step would fail again in a loop: the run waits, paused, for the learner.
        self.wait_for(lambda: self.js("return document.getElementById('CornerNote').textContent") == "ПАУЗА",
                      what="the pause after the failure")
        time.sleep(0.1)
        self.assertEqual(self.output_lines(), lines_while_open)
        self.keys(" ")
        self.wait_for(lambda: END_MESSAGE in self.output_lines(), what="the end")
        self.assertFalse(self.shown("InputPanel"))
        self.assertEqual(self.output_lines(), ["СЧИТАЮ", "5", "КОНЕЦ", END_MESSAGE])

    def test_an_ampersand_in_a_prompt_underlines_the_next_character(self):
        cases = [("Ч&ИСЛО?", "ЧИСЛО?", ["И"]), ("A&&B", "A&B", []), ("&1 И &2", "1 И 2", ["1", "2"])]
        for prompt, shown, underlined in cases:
            with self.subTest(prompt=prompt):
                self.load()
                self.set_program(f"ВВД {prompt}")
                self.click_command("Label7")
                self.wait_for(lambda: self.shown("InputPanel"), what="the input request")
                caption = self.js("const p = document.getElementById('Prompt');"
                                  "return [p.textContent, [...p.querySelectorAll('u')].map((u) => u.textContent)]")
                self.assertEqual(caption, [shown, underlined])

    def test_escape_closes_the_run_window_even_from_the_answer_field(self):
        self.set_program("ВВД ?")
        self.click_command("Label7")
        self.wait_for(lambda: self.shown("InputPanel"), what="the input request")
        self.driver.find_element("id", "Edit1").send_keys("12", Keys.ESCAPE)
        self.assertFalse(self.shown("Form2"))
        self.assertEqual(self.js("return document.activeElement.id"), "Memo1")
        # The panel and its entry come back with the next showing.
        self.click_command("Label7")
        self.wait_for(lambda: self.shown("InputPanel"), what="the panel again")
        self.assertEqual(self.driver.find_element("id", "Edit1").get_attribute("value"), "12")

    def test_the_editor_takes_no_click_and_no_key_while_the_run_window_shows(self):
        program = "ПРИ 1\nВВХ 1"
        self.set_program(program)
        self.click_command("Label7")
        self.js("window.reached = [];"
                "for (const id of ['Memo1', 'Label4', 'Label6', 'Label8'])"
                "  for (const type of ['mousedown', 'click', 'focus'])"
                "    document.getElementById(id).addEventListener(type, () => window.reached.push(`${id} ${type}`));"
                "window.notReloaded = true;")
        # The run window covers most of the editor: these spots of it stay in sight.
        spots = {"Label4": (30, 60), "Label6": (458, 60), "Label8": (460, 28), "Memo1": (30, 150)}
        left, top = self.editor_origin()
        run_left, run_top, run_width, run_height = self.rect("Form2")
        for name, (x, y) in spots.items():
            with self.subTest(spot=name):
                self.assertFalse(run_left <= left + x < run_left + run_width and run_top <= top + y < run_top + run_height)
                self.assertTrue(self.js("const [id, x, y] = arguments; const box = document.getElementById(id)"
                                        ".getBoundingClientRect(); return box.left <= x && x < box.right"
                                        " && box.top <= y && y < box.bottom", name, left + x, top + y))
                self.click_at(left + x, top + y)
                self.click_at(left + x, top + y, double=True)
        # Nothing typed or tabbed reaches the editor's text; F5 does not reload.
        self.keys("x", Keys.TAB, "y", Keys.F5)
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
        self.assertEqual(self.js("return window.reached"), [])
        self.wait_for(lambda: self.js("return document.activeElement.id") == "Output", what="the keyboard in the run window")
        for covered in ("Memo2", "Panel1"):
            self.assertFalse(self.shown(covered))
        # Nor does the focus a script gives it.
        self.js("document.getElementById('Memo1').focus()")
        self.keys("z")
        self.assertNotEqual(self.js("return document.activeElement.id"), "Memo1")
        self.assertEqual(self.js("return document.getElementById('Memo1').value"), program)
        self.assertTrue(self.js("return window.notReloaded === true"))
        # The keys are the run's.
        self.keys(" ")
        self.wait_for(lambda: self.js("return document.getElementById('CornerNote').textContent") == "ПАУЗА",
                      what="the pause")
        self.keys(Keys.ESCAPE)
        self.assertFalse(self.shown("Form2"))
        self.assertEqual(self.js("return document.activeElement.id"), "Memo1")
        # Once the window is closed, the same spots take clicks again.
        self.js("window.reached = []")
        self.click_at(left + spots["Memo1"][0], top + spots["Memo1"][1])
        self.click_at(left + spots["Label6"][0], top + spots["Label6"][1])
        self.assertEqual(self.js("return window.reached"), ["Memo1 mousedown", "Memo1 click", "Label6 mousedown", "Label6 click"])
        self.assertEqual(self.js("return document.getElementById('Memo1').value"), "")

    def test_learner_keys_pause_step_step_back_pace_and_machine_view(self):
        self.set_program("ПРИ 1\nВЫВ\nПЕР 7\nВВХ 4")
        self.click_command("Label7")
        self.keys(Keys.F2)
        self.assertTrue(self.shown("MachineView"))
        self.assertEqual(self.machine("MachineCellsHeading"), "ЯЧЕЙКИ, НОВЫЕ СВЕРХУ")
        self.assertEqual(self.machine("MachineLinesHeading"), "СТРОКИ × РАЗ")
        run_left, run_top = self.run_origin()
        view_left, view_top, _, _ = self.rect("MachineView")
        self.assertGreaterEqual(view_left, run_left + 400)
        self.assertEqual(int(view_top), run_top)
        self.wait_for(lambda: self.steps() >= 8, what="some steps")
        self.keys(" ")
        self.assertEqual(self.js("return document.getElementById('CornerNote').textContent"), "ПАУЗА")
        paused_at = self.steps()
        time.sleep(0.15)
        self.assertEqual(self.steps(), paused_at)

        lines = self.output_lines()
        self.keys(Keys.ARROW_RIGHT)
        self.assertEqual(self.steps(), paused_at + 1)
        self.keys(Keys.ARROW_LEFT)
        self.assertEqual(self.steps(), paused_at)
        # Any four ticks of the loop print one line.
        self.keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
        self.assertEqual(self.steps(), paused_at + 4)
        self.wait_for(lambda: len(self.output_lines()) == len(lines) + 1, what="one more line")
        for _ in range(4):
            self.keys(Keys.ARROW_LEFT)
        self.assertEqual(self.steps(), paused_at)
        self.wait_for(lambda: self.output_lines() == lines, what="the line taken back")
        self.assertIn("7 = ", self.machine("MachineCells"))

        self.keys("+")
        self.assertEqual(self.js("return document.getElementById('CornerNote').textContent"), "125 ШАГ/С")
        self.assertIn("125 ШАГ/С · ПАУЗА", self.machine("MachinePace"))
        self.wait_for(lambda: self.js("return document.getElementById('CornerNote').textContent") == "ПАУЗА",
                      what="the pace note to give way")
        self.keys("-", "-")
        self.assertIn("32 ШАГ/С", self.machine("MachinePace"))
        self.keys(" ")
        self.assertTrue(self.js("return document.getElementById('CornerNote').hidden"))
        self.wait_for(lambda: self.steps() > paused_at + 2, what="the run to go on")
        self.keys(Keys.F2)
        self.assertFalse(self.shown("MachineView"))

    def test_a_step_back_stops_at_an_answer_and_says_why(self):
        self.set_program("ВВД ?\nПРИ 1\nВЫВ\nВВХ 2")
        self.click_command("Label7")
        self.wait_for(lambda: self.shown("InputPanel"), what="the input request")
        self.answer("40")
        self.wait_for(lambda: len(self.output_lines()) >= 2, what="some output")
        self.keys(" ")
        printed = self.output_lines()
        self.keys(*([Keys.ARROW_LEFT] * (3 * len(printed) + 3)))
        self.assertEqual(self.output_lines(), [])
        self.assertEqual(self.js("return document.getElementById('CornerNote').textContent"),
                         "НАЗАД НЕЛЬЗЯ: ОТВЕТ ВВЕДЁН")
        self.keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
        self.assertEqual(self.output_lines(), ["41"])

    def test_output_area_keeps_the_last_100000_lines_and_follows_the_end(self):
        self.set_program("ПРИ 1\nВЫВ\nВВХ 2")
        self.click_command("Label7")
        self.keys(*(["+"] * 6))
        self.keys(Keys.F2)
        self.wait_for(lambda: self.steps() > 2 * 130_000, seconds=60, what="130 000 lines")
        self.keys(" ")
        time.sleep(0.1)
        first, last, count, following = self.js("""
            const output = document.getElementById('Output');
            const lines = output.textContent.split('\\n').filter((line) => line !== '');
            return [lines[0], lines[lines.length - 1], lines.length,
                    output.scrollTop + output.clientHeight >= output.scrollHeight - 2];""")
        self.assertGreaterEqual(count, 100_000)
        self.assertLess(count, 110_000)
        self.assertEqual(int(first), int(last) - count + 1)
        self.assertTrue(following)
        # Two ticks print one line (the jump's step also adds 1); stepping both back takes
        # the newest line back, also from a full area.
        self.keys(Keys.ARROW_LEFT, Keys.ARROW_LEFT)
        newest = self.js("const t = document.getElementById('Output').textContent.trimEnd();"
                         "return t.slice(t.lastIndexOf('\\n') + 1)")
        self.assertEqual(int(newest), int(last) - 1)

    # The page's area shows the lines zuro-run --final prints, around the number kept (the
    # last 100 000; the oldest 10 000 go on reaching 110 000).
    def test_output_area_shows_the_lines_zuro_run_final_prints(self):
        zuro_run = os.environ.get("ZURO_RUN", str(ROOT / "build" / "zuro-run"))
        for printed in (105_000, 110_001):
            program = f"ЗАГ 0\n*\n*\nПРИ 1\nВЫВ\nЕСЛ {printed}\nВВХ 5"
            with tempfile.TemporaryDirectory() as folder:
                file = pathlib.Path(folder, "PRINTER.ZUR")
                file.write_bytes(program.replace("\n", "\r\n").encode("cp1251"))
                final = subprocess.run([zuro_run, "--final", str(file)], check=True,
                                       capture_output=True, text=True).stdout.split("\n")[:-1]
            self.set_program(program)
            self.click_command("Label7")
            if printed == 105_000:
                self.keys(*(["+"] * 6))
            self.wait_for(lambda: self.js(
                "return document.getElementById('Output').textContent.endsWith(arguments[0])",
                END_MESSAGE + "\n"), seconds=60, what=f"the end of {printed} lines")
            shown = self.output_lines()
            self.assertEqual(len(shown), len(final), printed)
            self.assertEqual(shown, final, printed)
            self.keys(Keys.ESCAPE)
            self.wait_for(lambda: not self.shown("Form2"), what="the run window closed")

    def test_run_pauses_while_the_page_is_hidden(self):
        self.set_program("ПРИ 1\nВЫВ\nВВХ 3")
        self.click_command("Label7")
        self.keys(Keys.F2)
        self.wait_for(lambda: self.steps() > 3, what="some steps")
        self.js("Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
                "document.dispatchEvent(new Event('visibilitychange'))")
        time.sleep(0.1)
        hidden_at = self.steps()
        time.sleep(0.3)
        self.assertEqual(self.steps(), hidden_at)
        self.js("Object.defineProperty(document, 'hidden', {value: false, configurable: true});"
                "document.dispatchEvent(new Event('visibilitychange'))")
        self.wait_for(lambda: self.steps() > hidden_at, what="the run to go on")

    def area_line_count(self):
        """How many lines the editor's text area itself shows its text in."""
        return self.js("""
            const area = document.getElementById('Memo1');
            const text = area.value;
            const padding = parseFloat(getComputedStyle(area).paddingTop) * 2;
            area.style.height = '0px';
            area.value = 'x';
            const one = area.scrollHeight - padding;
            area.value = text;
            const all = area.scrollHeight - padding;
            area.style.height = '';
            return Math.round(all / one);""")

    def test_a_long_line_runs_as_the_lines_the_editor_shows(self):
        words = " ".join(f"СЛОВО{i}" for i in range(40))
        self.set_program(f"ПСТ {words}\nПСТ КОРОТКО")
        shown_lines = self.area_line_count()
        self.assertGreaterEqual(shown_lines, 4)
        self.click_command("Label7")
        self.wait_for(lambda: END_MESSAGE in self.output_lines(), what="the end")
        printed = self.output_lines()
        # The first displayed part is the "ПСТ" line; the other parts name no command.
        self.assertEqual(len(printed), 3)
        self.assertTrue(words.startswith(printed[0].rstrip()))
        self.assertLess(len(printed[0]), len(words))
        self.assertEqual(printed[1], "КОРОТКО")
        # The last line performed is the last displayed line.
        self.keys(Keys.F2)
        self.wait_for(lambda: self.counter() == shown_lines, seconds=2,
                      what="the counter on the last displayed line")

    def test_every_kind_of_wrap_gives_the_lines_the_text_area_shows(self):
        cases = {
            "words": "ПСТ " + " ".join(["ДВА"] * 60),
            "one long word": "ПСТ " + "Ж" * 90,
            "blanks at the wrap": "ПСТ " + "      ".join(["СЛОВО"] * 20),
            "blanks at the end": "ПСТ " + " ".join(["Я"] * 40) + " " * 30,
            "mixed": "ЗАГ 1\nПСТ " + "НОН " * 30 + "\n\nВЫВ " + "9" * 70,
        }
        for name, text in cases.items():
            with self.subTest(case=name):
                self.load()
                self.set_program(text)
                shown = self.area_line_count()
                self.click_command("Label7")
                self.keys(Keys.F2, *(["+"] * 5))
                self.wait_for(lambda: END_MESSAGE in self.output_lines(), what="the end")
                # The machine view follows within a frame or two.
                self.wait_for(lambda: self.counter() == shown, seconds=2,
                              what="the counter on the last displayed line")

    def test_the_page_in_one_file_opens_from_file_and_runs(self):
        self.load((BUILD / "zuro.html").as_uri())
        self.assertFalse(self.inline_script_runs())
        self.set_program("ЗАГ 2\nУМН 21\nВЫВ")
        self.run_to_end()
        self.assertEqual(self.output_lines(), ["42", END_MESSAGE])
        self.click_at(*self.center_of("Output"))
        self.click_command("Label5")
        self.wait_for(lambda: self.shown("Memo2"), what="the carried about text")
        self.assertEqual(self.js("return document.getElementById('Memo2').value"),
                         cp1251_text(ROOT / "data" / "1.TXT"))

    def test_picture_of_the_page(self):
        """The README's picture: both windows and the machine view after a run."""
        self.set_program("ЗАГ 2\nУМН 21\nВЫВ\nПЕР 1\nПСТ ГОТОВО")
        self.run_to_end()
        # As on the desktop, the picture is taken once the run window's keys have left its
        # corner.
        self.wait_for(lambda: self.js("return document.getElementById('CornerNote').hidden"), seconds=5,
                      what="the key hint to go")
        self.keys(Keys.F2)
        self.wait_for(lambda: "ШАГОВ 5" in self.machine("MachineSteps"), what="the machine view")
        left, top = self.run_origin()
        right, _, width, _ = self.rect("MachineView")
        bottom = max(EDITOR_PLACE[1] + 249, top + 329)
        clip = {"x": EDITOR_PLACE[0] - 10, "y": top - 10, "width": right + width - EDITOR_PLACE[0] + 20,
                "height": bottom - top + 20, "scale": 1}
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png", "clip": clip})
        picture = pathlib.Path(os.environ.get("ZURO_WEB_PICTURE", BUILD / "web.png"))
        self.assertTrue(self.js("return document.getElementById('CornerNote').hidden"))
        picture.write_bytes(base64.b64decode(shot["data"]))
        self.assertEqual(picture.read_bytes()[:8], b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
