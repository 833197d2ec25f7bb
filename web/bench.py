"""Figures of the page, measured in one run in headless Chromium (nothing here passes or
fails): its size gzipped, the time until it is ready on 127.0.0.1, the pace at each rung of
the ladder, the fastest pace on a quiet loop against zuro-run, opening and starting huge
programs against a 32 000-line one, and the memory over a printing run at the fastest pace.

    web/build.sh && /usr/bin/python3 web/bench.py [--loads N] [--print-seconds S]
    /usr/bin/python3 web/bench.py --quiet-only      the fastest pace on a quiet loop only
"""

import argparse
import gzip
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "tests"))
import browser  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[1]
BUILD = pathlib.Path(os.environ.get("ZURO_WEB_BUILD", ROOT / "build" / "web"))
SITE = BUILD / "site"
LOADED_AT_START = ["index.html", "zuro.css", "zuro.js", "zuro-core.js", "zuro-core.wasm", "zuro.svg"]
LADDER = [1, 2, 4, 8, 16, 32, 64, 125, 250, 500, 1000, "МАКС"]
STANDARD_RUNG = LADDER.index(64)


def gzipped(path):
    return len(gzip.compress(path.read_bytes(), compresslevel=9))


def sizes():
    print("Page size (gzip -9):")
    total = 0
    for name in LOADED_AT_START:
        size = gzipped(SITE / name)
        total += size
        print(f"  {name:16} {(SITE / name).stat().st_size / 1024:7.1f} KB  -> {size / 1024:6.1f} KB")
    print(f"  {'loaded at start':16} {'':10} -> {total / 1024:6.1f} KB")
    texts = sum(gzipped(SITE / name) for name in ("1.TXT", "2.TXT"))
    print(f"  {'with both texts':16} {'':10} -> {(total + texts) / 1024:6.1f} KB")
    print(f"  {'zuro.html':16} {(BUILD / 'zuro.html').stat().st_size / 1024:7.1f} KB  -> "
          f"{gzipped(BUILD / 'zuro.html') / 1024:6.1f} KB  (the page in one file)")


def ready_after_load(driver, url):
    driver.get(url)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        ready = driver.execute_script(
            "const mark = performance.getEntriesByName('zuro-ready')[0]; return mark && mark.startTime")
        if ready:
            return ready
        time.sleep(0.005)
    raise RuntimeError("the page did not become ready")


def time_to_ready(driver, url, loads):
    ready_after_load(driver, url)  # the first load fills the cache
    times = [ready_after_load(driver, f"{url}?load={i}") for i in range(loads)]
    print(f"Time from navigation to ready on 127.0.0.1, {loads} loads: median {statistics.median(times):.0f} ms,"
          f" fastest {min(times):.0f} ms, slowest {max(times):.0f} ms")


def start_run(driver, url, program):
    driver.get(url)
    driver.execute_script("""
        const area = document.getElementById('Memo1');
        area.value = arguments[0]; area.dispatchEvent(new Event('input'));""", program)
    while driver.execute_script("return document.documentElement.dataset.ready") != "true":
        time.sleep(0.01)
    label = driver.find_element("id", "Label7")
    ActionChains(driver).move_to_element(label).click().perform()
    ActionChains(driver).send_keys(Keys.F2).perform()


def steps_over(driver, seconds):
    """Steps a second over the given time, read off the machine view."""
    return driver.execute_async_script("""
        const [seconds, done] = arguments;
        const steps = () => Number(document.getElementById('MachineSteps').textContent.split(' ').pop());
        const first = [performance.now(), steps()];
        setTimeout(() => {
            const last = [performance.now(), steps()];
            done((last[1] - first[1]) * 1000 / (last[0] - first[0]));
        }, seconds * 1000);""", seconds)


def paces(driver, url):
    print("Pace at each rung (steps a second, a loop of two lines):")
    start_run(driver, url, "ПРИ 1\nВВХ 1")
    keys = ActionChains(driver)
    for _ in range(STANDARD_RUNG):
        keys.send_keys("-")
    keys.perform()
    for rung, asked in enumerate(LADDER):
        if rung > 0:
            ActionChains(driver).send_keys("+").perform()
        seconds = 4 if isinstance(asked, int) and asked < 16 else 2
        time.sleep(0.3)  # the schedule settles after the change
        measured = steps_over(driver, seconds)
        if isinstance(asked, int):
            print(f"  {asked:>5}: {measured:12.1f}  ({(measured / asked - 1) * 100:+.1f} %)")
        else:
            print(f"  {asked:>5}: {measured:12.0f}")


def zuro_run_steps_a_second(program, steps):
    """zuro-run's steps a second on the program, stopped by the step limit (exit status 4)."""
    with tempfile.NamedTemporaryFile(suffix=".ZUR") as file:
        file.write(program.replace("\n", "\r\n").encode("cp1251"))
        file.flush()
        began = time.monotonic()
        ended = subprocess.run([str(ROOT / "build" / "zuro-run"), "--max-steps", str(steps), file.name],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = time.monotonic() - began
    if ended.returncode != 4:
        raise RuntimeError(f"zuro-run ended with {ended.returncode}, not at its step limit")
    return steps / seconds


def fastest_quiet(driver, url, turns=5):
    """The page at the fastest pace on a loop without output, and zuro-run on the same loop,
    in turns: the ratio of their steps a second."""
    program = "ПРИ 1\nВВХ 1"
    start_run(driver, url, program)
    keys = ActionChains(driver)
    for _ in range(len(LADDER) - 1 - STANDARD_RUNG):
        keys.send_keys("+")
    keys.perform()
    time.sleep(0.5)
    print("The fastest pace on «ПРИ 1», «ВВХ 1» (steps a second):")
    print(f"  {'turn':>4} {'page':>12} {'zuro-run':>12} {'ratio':>7}")
    ratios = []
    for turn in range(1, turns + 1):
        page = steps_over(driver, 2)
        terminal = zuro_run_steps_a_second(program, 1_000_000_000)
        ratios.append(page / terminal)
        print(f"  {turn:>4} {page:12.0f} {terminal:12.0f} {ratios[-1]:7.3f}")
    print(f"  median ratio, page / zuro-run: {statistics.median(ratios):.3f}")


def long_run_start(driver, url):
    """The run start of a full store: every line measured as the editor wraps it, then
    loaded; one line in ten is too long for the text area."""
    driver.get(url)
    while driver.execute_script("return document.documentElement.dataset.ready") != "true":
        time.sleep(0.01)
    milliseconds = driver.execute_script("""
        const area = document.getElementById('Memo1');
        const long = 'ПСТ ' + 'СЛОВО '.repeat(20);
        area.value = Array.from({length: 32000}, (_, i) => i % 10 ? `ПРИ ${i}` : long).join('\\n');
        area.dispatchEvent(new Event('input'));
        const began = performance.now();
        document.getElementById('Label7').dispatchEvent(new MouseEvent('click', {bubbles: true, detail: 1}));
        return performance.now() - began;""")
    print(f"Run start of 32 000 lines, 3200 of them wrapped: {milliseconds:.0f} ms")


def opening_milliseconds(driver, url, path, done):
    """From the file given to the open field to `done` (a script's condition) and a frame."""
    driver.get(url)
    while driver.execute_script("return document.documentElement.dataset.ready") != "true":
        time.sleep(0.01)
    driver.execute_script("window.showOpenFilePicker = undefined; HTMLInputElement.prototype.click = function () {};"
                          "document.getElementById('Label1').dispatchEvent("
                          "new MouseEvent('click', {bubbles: true, detail: 1}))")
    began = time.monotonic()
    driver.find_element("id", "OpenInput").send_keys(str(path))
    while not driver.execute_script(done):
        time.sleep(0.005)
    driver.execute_async_script("requestAnimationFrame(() => setTimeout(arguments[0], 0))")
    return (time.monotonic() - began) * 1000


def run_start_milliseconds(driver, url, program):
    driver.get(url)
    while driver.execute_script("return document.documentElement.dataset.ready") != "true":
        time.sleep(0.01)
    return driver.execute_script("""
        const area = document.getElementById('Memo1');
        area.value = arguments[0];
        area.dispatchEvent(new Event('input'));
        area.getBoundingClientRect();
        const began = performance.now();
        document.getElementById('Label7').dispatchEvent(new MouseEvent('click', {bubbles: true, detail: 1}));
        return performance.now() - began;""", program)


def huge_programs(driver, url):
    """Opening a 60 MB file and starting the largest program the page takes, each against a
    32 000-line program: only what the store takes is read at a run start, and a file beyond
    the page's capacity is refused on its size."""
    kinds = ["ЗАГ 12", "ПРИ 7", "ПСТ Привет, мир!", "ЕСЛ 0", "ВНЗ 3", "ПЕР 100", "ВЫВ", "УМН -3"]
    store = "\n".join(kinds[i % len(kinds)] for i in range(32000))
    folder = pathlib.Path(tempfile.mkdtemp(prefix="zuro-huge-"))
    small = folder / "STORE.ZUR"
    small.write_bytes(store.replace("\n", "\r\n").encode("cp1251"))
    huge = folder / "HUGE.ZUR"
    line = ("\r\n".join(kinds) + "\r\n").encode("cp1251")
    huge.write_bytes(line * (60_000_000 // len(line) + 1))
    shown = "return document.getElementById('Memo1').value.length > 1000"
    boxed = "return document.getElementById('ErrorBox').open"
    opened = opening_milliseconds(driver, url, small, shown)
    refused = opening_milliseconds(driver, url, huge, boxed)
    print(f"Opening a 32 000-line file: {opened:.0f} ms; a 60 MB file: {refused:.0f} ms, refused on its size;"
          f" ratio {refused / opened:.2f} (target <= 2)")
    largest = (store + "\n") * (2 * 1024 * 1024 // (len(store.encode("cp1251")) + 1))
    stored = statistics.median(run_start_milliseconds(driver, url, store) for _ in range(3))
    full = statistics.median(run_start_milliseconds(driver, url, largest) for _ in range(3))
    print(f"Run start of 32 000 lines: {stored:.0f} ms; of {len(largest) / 2**20:.1f} MB"
          f" ({largest.count(chr(10))} lines): {full:.0f} ms; ratio {full / stored:.2f} (target <= 2)")
    for path in (small, huge):
        path.unlink()
    folder.rmdir()


def renderer_kilobytes(profile_marker):
    """The renderers' own memory (RssAnon): not the shared libraries and fonts they map."""
    total = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            command = pathlib.Path(f"/proc/{pid}/cmdline").read_bytes()
            if b"--type=renderer" not in command or profile_marker not in command:
                continue
            for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
                if line.startswith("RssAnon:"):
                    total += int(line.split()[1])
        except OSError:
            continue
    return total


def memory(driver, url, seconds):
    print(f"Memory over a printing run at the fastest pace ({seconds:.0f} s):")
    start_run(driver, url, "ПРИ 1\nВЫВ\nВВХ 2")
    ActionChains(driver).send_keys(*(["+"] * len(LADDER))).perform()
    driver.execute_cdp_cmd("Performance.enable", {})
    marker = driver.capabilities["chrome"]["userDataDir"].encode()
    print(f"  {'s':>5} {'steps':>12} {'JS heap MB':>11} {'DOM nodes':>10} {'renderer anon MB':>16}")
    began = time.monotonic()
    for sample in range(11):
        target = began + seconds * sample / 10
        time.sleep(max(0.0, target - time.monotonic()))
        metrics = {m["name"]: m["value"] for m in driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]}
        steps = driver.execute_script("return document.getElementById('MachineSteps').textContent.split(' ').pop()")
        print(f"  {time.monotonic() - began:5.0f} {steps:>12} {metrics['JSHeapUsedSize'] / 2**20:11.1f}"
              f" {metrics['Nodes']:10.0f} {renderer_kilobytes(marker) / 1024:16.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--loads", type=int, default=20)
    parser.add_argument("--print-seconds", type=float, default=600)
    parser.add_argument("--quiet-only", action="store_true")
    options = parser.parse_args()
    if options.quiet_only:
        with browser.serving(str(SITE)) as url:
            driver = browser.start_chromium(tempfile.mkdtemp(prefix="zuro-bench-"))
            try:
                fastest_quiet(driver, url)
            finally:
                driver.quit()
        return
    sizes()
    downloads = tempfile.mkdtemp(prefix="zuro-bench-")
    with browser.serving(str(SITE)) as url:
        driver = browser.start_chromium(downloads)
        try:
            time_to_ready(driver, url, options.loads)
            long_run_start(driver, url)
            huge_programs(driver, url)
            paces(driver, url)
            fastest_quiet(driver, url)
        finally:
            driver.quit()
        # A browser of its own, so that what the runs before left behind does not count.
        driver = browser.start_chromium(downloads)
        try:
            memory(driver, url, options.print_seconds)
        finally:
            driver.quit()


if __name__ == "__main__":
    main()
