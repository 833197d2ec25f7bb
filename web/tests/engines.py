"""The page's three engines behind one small interface: headless Chromium and WebKitGTK
through WebDriver (selenium), Firefox ESR through Marionette, its own protocol, spoken here
directly since Debian ships no geckodriver. Each engine gives js() (a script's body, run as
a function), load(), actions() (W3C input sources, as WebDriver and Marionette both take
them) and quit().

An engine that is not installed is left out of available_engines(); Chromium is required."""

import contextlib
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.remote.command import Command

import browser

FIREFOX = shutil.which("firefox-esr") or shutil.which("firefox")
WEBKIT_DRIVER = shutil.which("WebKitWebDriver")
MINIBROWSER = next((path for path in ("/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
                                      "/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
                                      "/usr/libexec/webkit2gtk-4.1/MiniBrowser")
                    if os.access(path, os.X_OK)), None)
XVFB = shutil.which("Xvfb")
WIDTH, HEIGHT = 1280, 900
START_SECONDS = 60


class SeleniumEngine:
    """Chromium or WebKitGTK through their WebDriver."""

    def __init__(self, name, driver, cleanup=None):
        self.name = name
        self.driver = driver
        self._cleanup = cleanup

    def load(self, url):
        self.driver.get(url)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def actions(self, sources):
        self.driver.execute(Command.W3C_ACTIONS, {"actions": sources})
        self.driver.execute(Command.W3C_CLEAR_ACTIONS)

    def quit(self):
        try:
            self.driver.quit()
        finally:
            if self._cleanup:
                self._cleanup()


class MarionetteEngine:
    """Firefox ESR, headless, through Marionette on the port the profile reports."""

    name = "firefox"

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="zuro-firefox-")
        prefs = {
            "marionette.port": 0,
            "browser.shell.checkDefaultBrowser": False,
            "browser.startup.homepage_override.mstone": "ignore",
            "browser.aboutwelcome.enabled": False,
            "datareporting.policy.dataSubmissionEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
            "app.update.disabledForTesting": True,
            "browser.safebrowsing.malware.enabled": False,
            "browser.safebrowsing.phishing.enabled": False,
            "network.captive-portal-service.enabled": False,
            "dom.disable_open_during_load": False,
            "layout.css.devPixelsPerPx": "1.0",
        }
        with open(os.path.join(self.profile, "user.js"), "w") as user:
            for key, value in prefs.items():
                user.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
        self.process = subprocess.Popen(
            [FIREFOX, "--marionette", "--headless", "--no-remote", "--profile", self.profile,
             f"--window-size={WIDTH},{HEIGHT}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env={**os.environ, "MOZ_HEADLESS": "1"})
        self.socket = None
        self.message_id = 0
        try:
            self._connect()
            self._command("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": True}}})
            self._command("WebDriver:SetWindowRect", {"width": WIDTH, "height": HEIGHT})
        except BaseException:
            self.quit()
            raise

    def _connect(self):
        port_file = os.path.join(self.profile, "MarionetteActivePort")
        deadline = time.monotonic() + START_SECONDS
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("firefox ended before Marionette listened")
            with contextlib.suppress(OSError, ValueError):
                with open(port_file) as reported:
                    port = int(reported.read().strip())
                self.socket = socket.create_connection(("127.0.0.1", port), timeout=START_SECONDS)
                self._receive()  # the greeting
                return
            time.sleep(0.1)
        raise RuntimeError("Marionette did not listen")

    def _receive(self):
        length = b""
        while not length.endswith(b":"):
            byte = self.socket.recv(1)
            if not byte:
                raise RuntimeError("Marionette closed the connection")
            length += byte
        size = int(length[:-1])
        body = b""
        while len(body) < size:
            chunk = self.socket.recv(size - len(body))
            if not chunk:
                raise RuntimeError("Marionette closed the connection")
            body += chunk
        return json.loads(body)

    def _command(self, name, parameters=None):
        self.message_id += 1
        body = json.dumps([0, self.message_id, name, parameters or {}]).encode()
        self.socket.sendall(str(len(body)).encode() + b":" + body)
        while True:
            _, message_id, error, result = self._receive()
            if message_id == self.message_id:
                break
        if error:
            raise RuntimeError(f"{name}: {error.get('error')}: {error.get('message')}")
        return result

    def load(self, url):
        self._command("WebDriver:Navigate", {"url": url})

    def js(self, script, *args):
        return self._command("WebDriver:ExecuteScript", {"script": script, "args": list(args)})["value"]

    def actions(self, sources):
        self._command("WebDriver:PerformActions", {"actions": sources})
        self._command("WebDriver:ReleaseActions")

    def quit(self):
        with contextlib.suppress(Exception):
            if self.socket:
                self._command("Marionette:Quit", {"flags": ["eForceQuit"]})
        if self.socket:
            self.socket.close()
        with contextlib.suppress(Exception):
            self.process.wait(timeout=10)
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


@contextlib.contextmanager
def virtual_display():
    """Xvfb on the first display nobody uses (the next one if another run takes it first);
    yields its name."""
    display = 99
    for _ in range(20):
        while os.path.exists(f"/tmp/.X11-unix/X{display}") or os.path.exists(f"/tmp/.X{display}-lock"):
            display += 1
        server = subprocess.Popen([XVFB, f":{display}", "-screen", "0", f"{WIDTH + 100}x{HEIGHT + 200}x24",
                                   "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while server.poll() is None and not os.path.exists(f"/tmp/.X11-unix/X{display}"):
            if time.monotonic() > deadline:
                server.kill()
                server.wait()
                break
            time.sleep(0.05)
        if server.poll() is None:
            break
        server.wait()
        display += 1
    else:
        raise RuntimeError("Xvfb did not start")
    try:
        yield f":{display}"
    finally:
        server.terminate()
        server.wait()


def start_webkit():
    """WebKitGTK: WebKitWebDriver drives MiniBrowser, which needs an X server."""
    display = virtual_display()
    name = display.__enter__()
    try:
        options = webdriver.WebKitGTKOptions()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")
        options.add_argument(f"--geometry={WIDTH}x{HEIGHT}")
        # The driver and its browser take the display from the environment they start in.
        before = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = name
        try:
            driver = webdriver.WebKitGTK(executable_path=WEBKIT_DRIVER, options=options)
        finally:
            if before is None:
                del os.environ["DISPLAY"]
            else:
                os.environ["DISPLAY"] = before
        driver.set_window_rect(0, 0, WIDTH, HEIGHT)
    except BaseException:
        display.__exit__(None, None, None)
        raise
    return SeleniumEngine("webkit", driver, lambda: display.__exit__(None, None, None))


def start_chromium():
    downloads = tempfile.mkdtemp(prefix="zuro-downloads-")
    driver = browser.start_chromium(downloads, WIDTH, HEIGHT)
    return SeleniumEngine("chromium", driver, lambda: shutil.rmtree(downloads, ignore_errors=True))


def available_engines():
    """The engines to test, by name, each with the function that starts it."""
    engines = {"chromium": start_chromium}
    if FIREFOX:
        engines["firefox"] = MarionetteEngine
    if WEBKIT_DRIVER and MINIBROWSER and XVFB:
        engines["webkit"] = start_webkit
    wanted = os.environ.get("ZURO_WEB_ENGINES")
    if wanted:
        engines = {name: start for name, start in engines.items() if name in wanted.split(",")}
    return engines
