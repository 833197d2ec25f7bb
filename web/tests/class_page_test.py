"""The page and the gradebook served by zuro-class, in headless Chromium: a pupil logs in
with a code, checks with F6 against the class's task and hands in with F7 and sees «ПРИНЯТО»; the teacher's gradebook shows it without a
reload; a second pupil sees nothing of the first's program. The page served by another
server shows no class panel.

    /usr/bin/python3 web/tests/class_page_test.py   (ZURO_CLASS: the server, ZURO_WEB_BUILD:
    the page's build folder)
"""

import os
import pathlib
import sys
import tempfile
import time
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, str(ROOT / "tests" / "server"))
os.environ.setdefault("ZURO_CLASS", str(ROOT / "build" / "zuro-class"))
os.environ.setdefault("ZURO_EXAMPLE_TASKS", str(ROOT / "examples" / "tasks"))
import browser  # noqa: E402
from class_server import ClassServer, TEACHER_PASSWORD, example_program  # noqa: E402

SITE = pathlib.Path(os.environ.get("ZURO_WEB_BUILD", ROOT / "build" / "web")) / "site"


class ClassPageTest(browser.Waiting, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = ClassServer(extra=["--site", str(SITE)])
        cls.downloads = tempfile.mkdtemp(prefix="zuro-downloads-")
        cls.pupil_browser = browser.start_chromium(cls.downloads)
        cls.teacher_browser = browser.start_chromium(cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.pupil_browser.quit()
        cls.teacher_browser.quit()
        cls.server.stop()

    def open_page(self, driver, url):
        driver.get(url)
        self.wait_for(lambda: driver.execute_script("return document.documentElement.dataset.ready")
                      == "true", what="the page")

    def log_in(self, driver, code):
        self.open_page(driver, self.server.url + "/")
        self.wait_for(lambda: driver.find_element(By.ID, "ClassLogin").is_displayed(),
                      what="the code field")
        driver.find_element(By.ID, "ClassCode").send_keys(code)
        driver.find_element(By.ID, "ClassLoginButton").click()
        self.wait_for(lambda: driver.find_element(By.ID, "ClassPupil").is_displayed(),
                      what="the pupil's panel")

    def hand_in_with_f7(self, driver, task_title, program):
        for option in driver.find_elements(By.CSS_SELECTOR, "#ClassTask option"):
            if option.text.startswith(task_title):
                option.click()
        # As on a page served over plain HTTP from another machine, which has no randomUUID.
        driver.execute_script("delete Crypto.prototype.randomUUID;"
                              "const memo = document.getElementById('Memo1');"
                              "memo.value = arguments[0]; memo.focus();", program)
        driver.find_element(By.ID, "Memo1").send_keys(Keys.F7)
        return self.wait_for(
            lambda: (lambda text: text if text.startswith("ПРИНЯТО") else None)(
                driver.find_element(By.ID, "ClassAnswer").text), what="«ПРИНЯТО»")

    def cell_text(self, driver, pupil_name):
        """The texts of the pupil's cells, read in one go: the gradebook is redrawn while
        the test looks."""
        return driver.execute_script("""
            for (const row of document.querySelectorAll('#gradebook tbody tr')) {
              const cells = [...row.cells];
              if (cells.length && cells[0].textContent.startsWith(arguments[0]))
                return cells.slice(1).map((cell) => cell.innerText).join(' | ');
            }
            return null;""", pupil_name)

    def test_a_class_hands_in_and_the_gradebook_follows(self):
        first, second = self.server.teacher().post(
            "/api/teacher/pupils", {"names": "Анна <b>Первая</b>\nБорис Второй"}).data["pupils"]

        teacher = self.teacher_browser
        teacher.get(self.server.url + "/teacher")
        self.wait_for(lambda: teacher.find_element(By.ID, "login").is_displayed(),
                      what="the password form")
        teacher.find_element(By.ID, "password").send_keys(TEACHER_PASSWORD + Keys.ENTER)
        self.wait_for(lambda: self.cell_text(teacher, "Анна <b>Первая</b>") is not None,
                      what="the gradebook")
        teacher.execute_script("window.notReloaded = true")

        pupil = self.pupil_browser
        self.log_in(pupil, first["code"])
        self.assertEqual(pupil.find_element(By.ID, "ClassPupilName").text, "Анна <b>Первая</b>")
        answer = self.hand_in_with_f7(pupil, "Сумма двух чисел",
                                      example_program("sum", "correct.ZUR"))
        self.assertTrue(answer.startswith("ПРИНЯТО: 3 ИЗ 3"), answer)
        answer = self.hand_in_with_f7(pupil, "Сумма двух чисел",
                                      example_program("sum", "wrong_answer.ZUR"))
        self.assertRegex(answer, r"^ПРИНЯТО: [0-2] ИЗ 3")
        self.assertGreater(len(answer.splitlines()), 1, "the feedback follows the verdict")

        self.wait_for(lambda: "попыток: 2" in (self.cell_text(teacher, "Анна") or ""),
                      what="the gradebook's cell")
        self.assertTrue(teacher.execute_script("return window.notReloaded === true"))
        self.assertEqual(teacher.find_elements(By.TAG_NAME, "b"), [],
                         "a name's markup stays text")

        pupil.delete_all_cookies()
        self.log_in(pupil, second["code"])
        self.assertEqual(pupil.find_element(By.ID, "ClassPupilName").text, "Борис Второй")
        body = pupil.find_element(By.TAG_NAME, "body").text
        self.assertNotIn("Анна", body)
        ids = [s["id"] for s in self.server.teacher().get(
            f"/api/teacher/programs?pupil={first['id']}&task=sum").data["submissions"]]
        for submission_id in ids:
            status = pupil.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                "fetch('/api/submissions/' + arguments[0]).then(r => done(r.status));",
                submission_id)
            self.assertEqual(status, 404)

    def test_f6_checks_against_the_class_task_without_its_hidden_cases(self):
        (entry,) = self.server.teacher().post("/api/teacher/pupils", {"names": "Вера Третья"}
                                              ).data["pupils"]
        pupil = self.pupil_browser
        pupil.delete_all_cookies()
        self.log_in(pupil, entry["code"])
        pupil.execute_script("const memo = document.getElementById('Memo1');"
                             "memo.value = arguments[0]; memo.focus();",
                             example_program("countdown", "correct.ZUR"))
        pupil.find_element(By.ID, "Memo1").send_keys(Keys.F6)
        self.wait_for(lambda: pupil.execute_script(
            "return document.getElementById('TaskChooser').open"), what="the task chooser")
        rows = pupil.execute_script(
            "return [...document.getElementById('TaskList').children].map((r) => r.textContent)")
        self.assertEqual(rows[:4], ["КЛАСС", "Обратный счёт", "Удвоение", "Сумма двух чисел"])
        self.assertEqual(rows[-1], "ФАЙЛ ЗАДАНИЯ…")
        self.assertEqual(pupil.switch_to.active_element.text, "Обратный счёт")
        pupil.switch_to.active_element.send_keys(Keys.ENTER)
        self.wait_for(lambda: pupil.execute_script(
            "const view = document.getElementById('CheckView');"
            "return !view.hidden && view.dataset.running === 'false'"), seconds=20,
            what="the check's end")
        self.assertEqual(pupil.find_element(By.ID, "CheckTitle").text, "Обратный счёт")
        cases = [c.text for c in pupil.find_elements(By.CSS_SELECTOR, "#CheckCases .case")]
        self.assertEqual(len(cases), 2, cases)
        self.assertIn("от трёх", cases[0])
        self.assertIn("от одного", cases[1])
        self.assertNotIn("от пяти", pupil.find_element(By.ID, "CheckView").text)

    def test_the_page_from_another_server_shows_no_class_panel(self):
        with browser.serving(str(SITE)) as url:
            self.open_page(self.pupil_browser, url)
            time.sleep(0.3)
            self.assertFalse(self.pupil_browser.find_element(By.ID, "ClassPanel").is_displayed())


if __name__ == "__main__":
    unittest.main()
