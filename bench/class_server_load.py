#!/usr/bin/env python3
"""300 pupils hand in at once over 127.0.0.1, each an endless printing loop that runs into
the task's step limit in every case, while the teacher's gradebook is read ten times a
second. Prints the times to «ПРИНЯТО» (median, 99th percentile, longest), the gradebook's
longest answer meanwhile, and the server's peak memory.

    ZURO_CLASS=build/zuro-class python3 bench/class_server_load.py [PUPILS] [JOBS]
"""

import os
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "server"))
from class_server import ClassServer, stop_postgres  # noqa: E402

PUPILS = int(sys.argv[1]) if len(sys.argv) > 1 else 300
JOBS = sys.argv[2] if len(sys.argv) > 2 else str(os.cpu_count())
# Three cases at the default limits: a million steps or ten seconds each.
TASK = 'title = "Печать"\n' + "".join(
    f'\n[[case]]\nname = "случай {i}"\noutput = ["{i}"]\n' for i in range(1, 4))
ENDLESS_PRINTER = "ПСТ ДА\nВВХ 2\n"


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def main():
    with tempfile.TemporaryDirectory() as tasks:
        os.makedirs(os.path.join(tasks, "printing"))
        with open(os.path.join(tasks, "printing", "task.toml"), "w", encoding="utf-8") as f:
            f.write(TASK)
        server = ClassServer(tasks=tasks)
    try:
        server.kill()
        server.extra = ["--jobs", JOBS]
        server.start()
        pupils = server.pupils(*[f"Ученик {i}" for i in range(PUPILS)])
        teacher = server.teacher()
        times = [None] * PUPILS
        busy_answers = [0]
        start = threading.Barrier(PUPILS + 1)
        done = threading.Event()

        def hand_in(index):
            start.wait()
            began = time.monotonic()
            while True:
                reply = pupils[index].hand_in("printing", ENDLESS_PRINTER, key=f"bench-{index}",
                                              timeout=600)
                if reply.status == 503:
                    busy_answers[0] += 1
                    time.sleep(0.2)
                    continue
                if reply.status == 200 and reply.data["verdict"] == "ПРИНЯТО":
                    times[index] = time.monotonic() - began
                return

        gradebook_times = []

        def read_gradebook():
            while not done.is_set():
                began = time.monotonic()
                reply = teacher.get("/api/teacher/gradebook", timeout=600)
                if reply.status == 200:
                    gradebook_times.append(time.monotonic() - began)
                time.sleep(0.1)

        threads = [threading.Thread(target=hand_in, args=(i,)) for i in range(PUPILS)]
        for thread in threads:
            thread.start()
        reader = threading.Thread(target=read_gradebook)
        reader.start()
        began = time.monotonic()
        start.wait()
        for thread in threads:
            thread.join()
        total = time.monotonic() - began
        done.set()
        reader.join()

        accepted = sorted(t for t in times if t is not None)
        p99 = accepted[max(0, int(len(accepted) * 0.99) - 1)] if accepted else float("nan")
        print(f"{PUPILS} endless printers handed in at once, {JOBS} grading machines")
        print(f"accepted: {len(accepted)} of {PUPILS} in {total:.2f} s "
              f"({busy_answers[0]} asked to come again)")
        print(f"time to ПРИНЯТО: median {statistics.median(accepted):.3f} s, "
              f"99th percentile {p99:.3f} s, longest {accepted[-1]:.3f} s")
        print(f"gradebook meanwhile: {len(gradebook_times)} answers, longest "
              f"{max(gradebook_times):.3f} s")
        print(f"server's peak memory: {peak_memory_kib(server.process.pid) / 1024:.1f} MiB")
    finally:
        server.stop()
        stop_postgres()


if __name__ == "__main__":
    main()
