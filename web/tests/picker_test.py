"""Saving through Chromium's own save picker (GTK), as a pupil does: Chromium with a window
on Xvfb, the name typed in the page's dialog, the picker's Save pressed with xdotool. The
file lands in the picker's folder, the home folder of a home of the test's own.

    /usr/bin/python3 web/tests/picker_test.py
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import engines  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
SITE = pathlib.Path(os.environ.get("ZURO_WEB_BUILD", ROOT / "build" / "web")) / "site"
XDOTOOL = shutil.which("xdotool")


@unittest.skipUnless(XDOTOOL and engines.XVFB, "needs xdotool and Xvfb")
class SavePickerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="zuro-home-")
        cls.display = engines.virtual_display()
        cls.environment = {**os.environ, "DISPLAY": cls.display.__enter__(), "HOME": cls.home}
        cls.server = browser.serving(str(SITE))
        url = cls.server.__enter__()
        options = webdriver.ChromeOptions()
        options.binary_location = browser.CHROMIUM
        for flag in ("--no-first-run", "--disable-gpu", "--password-store=basic", "--disable-sync",
                     f"--user-data-dir={cls.home}/.profile", "--window-size=1280,900", "--window-position=0,0"):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        service = Service(browser.CHROMEDRIVER, env=cls.environment)
        cls.driver = webdriver.Chrome(service=service, options=options)
        cls.driver.get(url)
        deadline = time.monotonic() + 20
        while cls.driver.execute_script("return document.documentElement.dataset.ready") != "true":
            if time.monotonic() > deadline:
                raise RuntimeError("the page did not get ready")
            time.sleep(0.05)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.__exit__(None, None, None)
        cls.display.__exit__(None, None, None)
        shutil.rmtree(cls.home, ignore_errors=True)

    def xdotool(self, *arguments):
        return subprocess.run([XDOTOOL, *arguments], env=self.environment, capture_output=True, text=True,
                              check=False).stdout

    def picker_window(self):
        """The picker: the one window shown that is not Chromium's own."""
        for window in self.xdotool("search", "--onlyvisible", "--name", ".").split():
            if "Chromium" not in self.xdotool("getwindowname", window):
                return window
        return None

    def saved_files(self):
        return {path.name: path.read_bytes() for path in pathlib.Path(self.home).iterdir() if path.is_file()}

    def save_as(self, typed):
        self.driver.execute_script("document.getElementById('Memo1').focus()")
        webdriver.ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("s").key_up(Keys.CONTROL).perform()
        field = self.driver.find_element("id", "SaveName")
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(typed, Keys.ENTER)
        deadline = time.monotonic() + 15
        while not (window := self.picker_window()):
            self.assertLess(time.monotonic(), deadline, "the save picker did not open")
            time.sleep(0.1)
        # GTK's dialog puts Save at its lower right corner.
        geometry = dict(line.split("=") for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        time.sleep(0.5)
        self.xdotool("mousemove", "--window", window, str(int(geometry["WIDTH"]) - 50),
                     str(int(geometry["HEIGHT"]) - 24), "click", "1")
        while self.picker_window():
            self.assertLess(time.monotonic(), deadline, "the save picker did not close")
            time.sleep(0.1)

    def test_the_picker_saves_the_name_typed_with_zur_added(self):
        program = "ПСТ ПРИВЕТ"
        self.driver.execute_script("const area = document.getElementById('Memo1'); area.value = arguments[0];"
                                   "area.dispatchEvent(new Event('input'));", program)
        for typed, files in (("ПРИВЕТ", {"ПРИВЕТ.ZUR"}), ("ПРИВЕТ.ZUR", {"ПРИВЕТ.ZUR", "ПРИВЕТ.ZUR.ZUR"})):
            with self.subTest(typed=typed):
                self.save_as(typed)
                deadline = time.monotonic() + 10
                while set(self.saved_files()) != files and time.monotonic() < deadline:
                    time.sleep(0.1)
                saved = self.saved_files()
                self.assertEqual(set(saved), files)
                self.assertEqual(saved[f"{typed}.ZUR"], program.encode("cp1251"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
