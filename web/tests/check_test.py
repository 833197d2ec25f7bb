"""The pupil's check in the page, in headless Chromium: F6 asks for a task (a course task
or a task file through the file field), the panel ПРОВЕРКА shows the cases and the first
difference, Enter replays the failing case with its answers typed into the panel, Left
walks it back; a task whose cases loop for their whole time limit leaves the page taking
keys; a hidden case shows only whether it passed.

    /usr/bin/python3 web/tests/check_test.py   (ZURO_WEB_BUILD: the page's build folder)
"""

import os
import pathlib
import re
import sys
import tempfile
import tomllib
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_test  # noqa: E402
from page_test import BUILD, END_MESSAGE, ROOT  # noqa: E402

TASKS = ROOT / "tests" / "tasks"


def course_task_folder():
    """The folder of task files the page was built with."""
    cache = (BUILD / "CMakeCache.txt").read_text()
    return pathlib.Path(re.search(r"^ZURO_WEB_TASKS:PATH=(.*)$", cache, re.M).group(1))


def course_labels(folder):
    tasks = []
    for path in folder.glob("*.toml"):
        match = re.fullmatch(r"(\d+)\.(\d+)\.toml", path.name)
        if match:
            title = tomllib.loads(path.read_text(encoding="utf-8")).get("title", path.stem)
            tasks.append(((int(match[1]), int(match[2])), f"{int(match[1])}.{int(match[2])} {title}"))
    return [label for _, label in sorted(tasks)]


class CheckPageTest(page_test.PageTest):
    def setUp(self):
        super().setUp()
        # The file field stands in for the browser's picker: the test fills it.
        self.js("window.showOpenFilePicker = undefined; HTMLInputElement.prototype.click = function () {}")
        self.folder = tempfile.TemporaryDirectory(prefix="zuro-check-")

    def tearDown(self):
        self.folder.cleanup()

    def chooser_rows(self):
        self.wait_for(lambda: self.js("return document.getElementById('TaskChooser').open"),
                      what="the task chooser")
        return self.js("return [...document.querySelectorAll('#TaskList button')].map((b) => b.textContent)")

    def choose_file(self, path):
        rows = self.chooser_rows()
        self.assertEqual(rows[-1], "ФАЙЛ ЗАДАНИЯ…")
        self.js("document.querySelector('#TaskList button:last-child').click()")
        self.driver.find_element("id", "TaskInput").send_keys(str(path))

    def cases(self):
        return self.js("return [...document.querySelectorAll('#CheckCases .case')].map((c) => c.textContent)")

    def text(self, element_id):
        return self.js("return document.getElementById(arguments[0]).textContent", element_id)

    def running(self):
        return self.js("return document.getElementById('CheckView').dataset.running") == "true"

    def wait_for_check(self):
        self.wait_for(lambda: self.shown("CheckView") and not self.running(), seconds=20, what="the check's end")

    def task_file(self, name, text):
        path = pathlib.Path(self.folder.name) / name
        path.write_text(text, encoding="utf-8")
        return path

    def test_f6_shows_the_failing_case_and_enter_replays_it_step_by_step(self):
        self.set_program("ВВД ЧИСЛО?\nПРИ 2\nВЫВ")
        self.keys(Keys.F6)
        self.choose_file(TASKS / "1.1.toml")
        self.wait_for_check()
        self.assertEqual(self.text("CheckTitle"), "Удвоение")
        self.assertEqual(self.text("CheckPoints"), "ОЧКИ: 1 ИЗ 2")
        self.assertEqual(self.cases(), ["два — пройден — 1 ИЗ 1", "двадцать один — неверный вывод — 0 ИЗ 1"])
        difference = self.text("CheckDifference")
        self.assertTrue(difference.startswith("СЛУЧАЙ «двадцать один»\n"), difference)
        self.assertIn("НУЖНО: «42»", difference)
        self.assertIn("ВЫШЛО: «23»", difference)
        self.assertEqual(self.js("return document.activeElement.textContent"), self.cases()[1])

        # The pupil edits on; the replay runs the lines as they were checked.
        self.js("document.getElementById('Memo1').value = 'ПСТ другое'")
        self.keys(Keys.ENTER)
        self.wait_for(lambda: self.shown("Form2"), what="the run window")
        entries = []

        def ended():
            entry = self.js("const field = document.getElementById('Edit1');"
                            "return document.getElementById('InputPanel').hidden ? null : field.value")
            if entry is not None and (not entries or entries[-1] != entry):
                entries.append(entry)
            return END_MESSAGE in self.output_lines()
        self.wait_for(ended, what="the replay's end")
        self.assertEqual(self.output_lines(), ["23", END_MESSAGE])
        self.assertIn("2", entries)
        self.assertIn("21", entries)
        self.assertLess(entries.index("2"), entries.index("21"))

        self.keys(" ")
        self.keys(Keys.ARROW_LEFT, Keys.ARROW_LEFT, Keys.ARROW_LEFT)
        self.assertEqual(self.output_lines(), [])
        self.keys(Keys.ARROW_LEFT)
        self.assertEqual(self.text("CornerNote"), "НАЗАД НЕЛЬЗЯ: ОТВЕТ ВВЕДЁН")
        self.keys(Keys.ESCAPE)
        self.wait_for(lambda: not self.shown("Form2"), what="the run window to close")

        # The next F6 checks against the same task, Shift+F6 asks again.
        self.set_program("ВВД ЧИСЛО?\nУМН 2\nВЫВ")
        self.keys(Keys.F6)
        self.assertFalse(self.js("return document.getElementById('TaskChooser').open"))
        self.wait_for(lambda: self.text("CheckPoints") == "ОЧКИ: 2 ИЗ 2", what="the check again")
        self.assertEqual(self.text("CheckDifference"), "")
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.F6).key_up(Keys.SHIFT).perform()
        self.chooser_rows()
        self.keys(Keys.ESCAPE)

    def check_with_the_help_open(self, program):
        """The program checked against task 1.1, then the help opened over the editor, and
        the keyboard given to the panel's first case."""
        self.set_program(program)
        self.keys(Keys.F6)
        self.choose_file(TASKS / "1.1.toml")
        self.wait_for_check()
        self.js("document.getElementById('Memo1').focus()")
        self.keys(Keys.F1)
        self.wait_for(lambda: self.shown("Memo2"), what="the help")
        self.js("document.querySelector('#CheckCases .case').focus()")

    def test_a_replay_over_the_help_gives_the_keyboard_back_to_the_help(self):
        program = "ВВД ЧИСЛО?\nПРИ 2\nВЫВ"
        self.check_with_the_help_open(program)
        self.keys(Keys.ENTER)
        self.wait_for(lambda: self.shown("Form2"), what="the run window")
        self.keys(Keys.ESCAPE)
        self.assertFalse(self.shown("Form2"))
        self.assertTrue(self.shown("Memo2"))
        self.assertEqual(self.js("return document.activeElement.id"), "Memo2")
        # Typing reaches the help, not the program behind it.
        self.keys("ЖЖЖ")
        self.assertEqual(self.js("return document.getElementById('Memo1').value"), program)

    def test_keys_on_the_panel_do_not_reach_the_help_behind_it(self):
        self.check_with_the_help_open("ВВД ЧИСЛО?\nПРИ 2\nВЫВ")
        scrolled = "return document.getElementById('Memo2').scrollTop"
        before = self.js(scrolled)
        self.keys(Keys.PAGE_DOWN, Keys.END)
        self.assertEqual(self.js(scrolled), before)
        self.keys(Keys.ESCAPE)
        self.assertFalse(self.shown("CheckView"))
        self.assertTrue(self.shown("Memo2"))
        self.assertEqual(self.js("return document.activeElement.id"), "Memo2")

    def test_the_page_takes_keys_while_every_case_loops_for_its_time(self):
        cases = "".join(f'[[case]]\nname = "круг {i}"\noutput = ["1"]\n' for i in range(30))
        task = self.task_file("long.toml", f'title = "Долгая"\nsteps = 1000000000000\nseconds = 5\n{cases}')
        self.set_program("НОН\nВВХ 1")
        self.keys(Keys.F6)
        self.choose_file(task)
        self.wait_for(lambda: self.shown("CheckView") and self.running(), what="the check")
        area = self.driver.find_element("id", "Memo1")
        area.send_keys(Keys.END, Keys.ENTER, "ПСТ А")
        self.assertTrue(self.js("return document.getElementById('Memo1').value").endswith("ПСТ А"))
        self.assertTrue(self.running())
        self.assertTrue(any(row.endswith("…") for row in self.cases()))
        # A second F6 starts the check again, on the program as it is now.
        self.keys(Keys.F6)
        self.assertTrue(self.running())
        self.assertEqual(self.cases()[0], "круг 0 — …")
        # Escape on the panel closes it, and the check ends with it.
        self.js("document.querySelector('#CheckCases .case').focus()")
        self.keys(Keys.ESCAPE)
        self.assertFalse(self.shown("CheckView"))
        self.assertFalse(self.running())

    def test_a_hidden_case_shows_only_whether_it_passed(self):
        task = self.task_file("hidden.toml", 'title = "Тайна"\n[[case]]\nname = "тайный"\nhidden = true\n'
                                             'input = ["777"]\noutput = ["1554"]\n')
        self.set_program("ВВД ЧИСЛО?\nПРИ 2\nВЫВ")
        self.keys(Keys.F6)
        self.choose_file(task)
        self.wait_for_check()
        self.assertEqual(self.cases(), ["тайный — не пройден — 0 ИЗ 1"])
        self.assertEqual(self.text("CheckDifference"), "")
        self.js("document.querySelector('#CheckCases .case').click()")
        self.assertFalse(self.shown("Form2"))

    def test_a_broken_task_file_is_reported(self):
        task = self.task_file("broken.toml", "title = [\n")
        self.keys(Keys.F6)
        self.choose_file(task)
        self.assertIn("broken.toml", self.error_box_text())

    def test_a_course_task_chosen_from_the_list(self):
        expected = course_labels(course_task_folder())
        self.keys(Keys.F6)
        self.assertEqual(self.chooser_rows(), expected + ["ФАЙЛ ЗАДАНИЯ…"])
        if not expected:
            self.skipTest("the page was built without course tasks")
        self.js("document.querySelector('#TaskList button').click()")
        self.wait_for_check()
        title = expected[0].split(" ", 1)[1]
        self.assertEqual(self.text("CheckTitle"), title)
        self.assertTrue(self.cases())


if __name__ == "__main__":
    unittest.main(verbosity=2,
                  defaultTest=[f"CheckPageTest.{name}" for name in vars(CheckPageTest) if name.startswith("test_")])
