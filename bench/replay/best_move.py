#!/usr/bin/env python3
"""BLUE's most capturing move on the board of a window screenshot (square pixels, scale 1):
prints the square's middle in window pixels, or nothing when BLUE has no capturing move."""
import sys

sys.path.insert(0, __import__("os").path.dirname(__file__))
from compare_png import read_png  # noqa: E402

EMPTY, BLUE, RED, GREEN = (255, 255, 255), (0, 0, 170), (170, 0, 0), (0, 170, 0)


def main():
    width, _, pixels = read_png(sys.argv[1])

    def cell(c, r):
        if not (1 <= c <= 16 and 1 <= r <= 11):
            return None
        x, y = 43 + 34 * (c - 1) + 8, 58 + 24 * (r - 1) + 2
        return pixels[y * width + x]

    best = None
    for c in range(1, 17):
        for r in range(1, 12):
            if cell(c, r) != EMPTY:
                continue
            total = 0
            for dc, dr in ((1, 0), (-1, 0), (0, -1), (0, 1), (1, -1), (1, 1), (-1, -1), (-1, 1)):
                k, run, rival = 1, 0, None
                while True:
                    here = cell(c + k * dc, r + k * dr)
                    if here in (RED, GREEN) and rival in (None, here):
                        rival, run, k = here, run + 1, k + 1
                        continue
                    if here == BLUE:
                        total += run
                    break
            if total > 0 and (best is None or total > best[0]):
                best = (total, c, r)
    if best:
        print(43 + 34 * (best[1] - 1) + 17, 58 + 24 * (best[2] - 1) + 12)


main()
