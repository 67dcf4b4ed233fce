#!/usr/bin/env python3
"""Writes resources/Tavrin.ico: the program's one 32 by 32, 16-colour icon, drawn pixel by pixel."""
import struct
import sys
from pathlib import Path

SIZE = 32

# The standard 16-colour palette as (red, green, blue); the icon uses four of its entries.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, LIGHT_GREY, RED, GREEN = 0, 7, 9, 10

# Upper half: the hands run diagonally over rows 1..14, three pixels per row, and touch at
# the vertical centre line (x 15 | 16) on row 14.
HAND_ROWS = range(1, 15)
# Lower half: the display frame spans the full width over rows 17..30, two pixels thick.
FRAME_TOP, FRAME_BOTTOM, FRAME_THICKNESS = 17, 30, 2
# Inside the frame: block, colon, block, colon, block, one pixel apart, on rows 21..26.
DIGIT_TOP, DIGIT_BOTTOM = 21, 26
BLOCK_WIDTH, COLON_WIDTH = 6, 2
COLON_DOT_ROWS = ((21, 22), (25, 26))


def draw():
    """Returns the icon as rows (top first) of palette indices."""
    px = [[BLACK] * SIZE for _ in range(SIZE)]

    for y in HAND_ROWS:
        for x in range(y - 1, y + 2):          # red: from the upper left towards the centre
            px[y][x] = RED
        for x in range(30 - y, 33 - y):        # green: its mirror image from the upper right
            px[y][x] = GREEN

    for y in range(FRAME_TOP, FRAME_BOTTOM + 1):
        for x in range(SIZE):
            edge = (y < FRAME_TOP + FRAME_THICKNESS or y > FRAME_BOTTOM - FRAME_THICKNESS
                    or x < FRAME_THICKNESS or x >= SIZE - FRAME_THICKNESS)
            if edge:
                px[y][x] = LIGHT_GREY

    x = FRAME_THICKNESS + 1                    # one black column inside the frame
    for part in ("block", "colon", "block", "colon", "block"):
        if part == "block":
            for y in range(DIGIT_TOP, DIGIT_BOTTOM + 1):
                for dx in range(BLOCK_WIDTH):
                    px[y][x + dx] = GREEN
            x += BLOCK_WIDTH + 1
        else:
            for rows in COLON_DOT_ROWS:
                for y in rows:
                    for dx in range(COLON_WIDTH):
                        px[y][x + dx] = GREEN
            x += COLON_WIDTH + 1
    return px


def encode(px):
    """Packs the rows into an ICO file: directory, one entry, and a 4-bit DIB with its mask."""
    and_stride = (SIZE + 31) // 32 * 4         # 1 bit a pixel, rows padded to 4 bytes
    xor = bytearray()                          # 4 bits a pixel: 16 bytes a row, no padding
    for row in reversed(px):                   # a DIB stores its bottom row first
        for x in range(0, SIZE, 2):
            xor.append(row[x] << 4 | row[x + 1])
    mask = bytes(and_stride * SIZE)            # all zero: every pixel opaque, black included
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, len(PALETTE), 0)
    image = header + palette + bytes(xor) + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, len(PALETTE), 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "Tavrin.ico"
    out.write_bytes(encode(draw()))


if __name__ == "__main__":
    main()
