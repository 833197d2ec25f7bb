"""kill -9 of the class server at random moments while 30 pupils hand in, ZURO_CRASH_ROUNDS
times (50 unless told): after each restart every hand-in that was answered «ПРИНЯТО» is
there, under the id it was answered with, and no hand-in is stored twice, also when the
pupils send again the ones whose answer the kill cut off.
"""

import http.client
import os
import random
import threading
import time
import unittest

from class_server import ClassServer, example_program, stop_postgres

PUPILS = 30
ROUNDS = int(os.environ.get("ZURO_CRASH_ROUNDS", "50"))


class CrashTest(unittest.TestCase):
    def test_every_acknowledged_hand_in_survives_kill_9_and_none_is_stored_twice(self):
        server = ClassServer()
        program = example_program("sum", "correct.ZUR")
        try:
            pupils = server.pupils(*[f"Ученик {i}" for i in range(PUPILS)])
            acknowledged = [{} for _ in pupils]  # key -> id, per pupil
            random_moments = random.Random(int(os.environ.get("ZURO_CRASH_SEED", "27")))
            answered_before_kill = [0]
            for round_ in range(ROUNDS):
                unanswered = [[] for _ in pupils]
                stop = threading.Event()

                def hand_in(index):
                    pupil = pupils[index]
                    n = 0
                    while not stop.is_set():
                        key = f"{index}-{round_}-{n}"
                        n += 1
                        try:
                            # A connection the kill left half open would wait for the
                            # kernel's second try; a cut-off hand-in is sent again anyway.
                            reply = pupil.hand_in("sum", program, key=key, timeout=0.5)
                        except (OSError, http.client.HTTPException):
                            unanswered[index].append(key)
                            return
                        if reply.status == 200 and reply.data["verdict"] == "ПРИНЯТО":
                            acknowledged[index][key] = reply.data["id"]
                            answered_before_kill[0] += 1
                        else:
                            unanswered[index].append(key)

                threads = [threading.Thread(target=hand_in, args=(i,)) for i in range(PUPILS)]
                for thread in threads:
                    thread.start()
                time.sleep(random_moments.uniform(0.02, 0.4))
                server.kill()
                stop.set()
                for thread in threads:
                    thread.join()
                server.start()
                for index, pupil in enumerate(pupils):
                    pupil.url = server.url
                    for key in unanswered[index]:
                        reply = pupil.hand_in("sum", program, key=key)
                        self.assertEqual(reply.status, 200, reply.body)
                        acknowledged[index][key] = reply.data["id"]
                    stored = pupil.get("/api/me").data["submissions"]
                    keys = [s["key"] for s in stored]
                    self.assertEqual(len(keys), len(set(keys)), f"round {round_}: stored twice")
                    self.assertEqual({s["key"]: s["id"] for s in stored}, acknowledged[index],
                                     f"round {round_}, pupil {index}")
            self.assertGreater(answered_before_kill[0], ROUNDS)
        finally:
            server.stop()


if __name__ == "__main__":
    try:
        unittest.main()
    finally:
        stop_postgres()
