#!/usr/bin/env python3
"""Prints the manual's page to PDF in headless Chromium and reads it back through pdftotext:
no example (its label, program, answers and shown output), no table of steps and no box
may be split across pages, and the cheat sheet must fit on one page.

Usage: check-manual-print.py PAGE"""

import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"


def printed_pages(page, folder):
    pdf = os.path.join(folder, "manual.pdf")
    subprocess.run(
        [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
         f"--user-data-dir={os.path.join(folder, 'profile')}", "--no-pdf-header-footer",
         f"--print-to-pdf={pdf}", "file://" + os.path.abspath(page)],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    text = subprocess.run(["pdftotext", pdf, "-"], check=True, capture_output=True,
                          text=True).stdout
    return [[line.strip() for line in page.split("\n") if line.strip()]
            for page in text.split("\f")]


def text_of(fragment):
    return [html.unescape(re.sub(r"<[^>]*>", "", line)).strip()
            for line in fragment.split("\n")]


def printed_lines(block):
    """What a block of the page shows in print, line by line: a folded output is left
    closed, so only what stands before it."""
    block = re.sub(r"<details>.*?</details>", "", block, flags=re.S)
    block = re.sub(r"</?(tr|li|p|pre|caption|strong)[^>]*>", "\n", block)
    block = re.sub(r"</t[dh]><t[dh]>", " ", block)
    block = re.sub(r"<br>", "\n", block)
    return [line for line in text_of(block) if line]


def blocks(page_html):
    """The parts that must stay whole, in page order: (kind, printed lines)."""
    found = []
    pattern = re.compile(
        r'<div class="example">.*?</div>|<table>.*?</table>|<aside[^>]*>.*?</aside>|'
        r'<section id="[^"]*" class="cheat-sheet">.*?</section>', re.S)
    for match in pattern.finditer(page_html):
        kind = match.group(0).split(">", 1)[0].lstrip("<").split()[0]
        if "cheat-sheet" in match.group(0)[:60]:
            kind = "cheat sheet"
        found.append((kind, printed_lines(match.group(0))))
    return found


def words(line):
    return line.split()


def main():
    page = sys.argv[1]
    with open(page, encoding="utf-8") as f:
        page_html = f.read()
    with tempfile.TemporaryDirectory(prefix="zuro-print-") as folder:
        pages = printed_pages(page, folder)
    # Every printed word with its page, in reading order; a block's lines are sought word
    # by word, since the printer may wrap a long line of text.
    stream = [(number, word) for number, lines in enumerate(pages)
              for line in lines for word in words(line)]
    failures = []
    at = 0
    checked = {}
    for kind, lines in blocks(page_html):
        wanted = [word for line in lines for word in words(line)]
        if not wanted:
            continue
        start = at
        while start < len(stream) and stream[start][1] != wanted[0]:
            start += 1
        position, on = start, set()
        for word in wanted:
            while position < len(stream) and stream[position][1] != word:
                position += 1
            if position == len(stream):
                break
            on.add(stream[position][0])
            position += 1
        if position == len(stream) and len(on) == 0:
            failures.append(f"{kind} «{lines[0]}»: not found in the printed text")
            continue
        if len(on) > 1:
            failures.append(f"{kind} «{lines[0]}» is split across pages "
                            f"{min(on) + 1}–{max(on) + 1}")
        checked[kind] = checked.get(kind, 0) + 1
        at = start + 1
    for kind in ("div", "table", "aside", "cheat sheet"):
        if not checked.get(kind):
            failures.append(f"found no {kind} to check in the printed page")
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    print(f"printed {len(pages)} pages; whole: " +
          ", ".join(f"{count} {kind}" for kind, count in sorted(checked.items())))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
