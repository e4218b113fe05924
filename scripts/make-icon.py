#!/usr/bin/env python3
"""Writes the Windows program's icon (resources/dotforge.ico) from the drawing of resources/dotforge.xpm: one
32 x 32 image of 32 bits a pixel, its transparent pixels ("None") clear in both the alpha channel and the mask.
Run again whenever the drawing changes; the result is committed."""
import re
import struct
import sys
from pathlib import Path

root = Path(__file__).resolve().parent.parent
source = root / "resources" / "dotforge.xpm"
target = root / "resources" / "dotforge.ico"

lines = re.findall(r'"([^"]*)"', source.read_text())
width, height, colours, per_pixel = map(int, lines[0].split())
table = {}
for line in lines[1 : 1 + colours]:
    key, rest = line[:per_pixel], line[per_pixel:].split()
    value = rest[rest.index("c") + 1]
    table[key] = None if value.lower() == "none" else int(value.lstrip("#"), 16)
rows = lines[1 + colours : 1 + colours + height]

pixels = bytearray()
mask = bytearray()
mask_stride = ((width + 31) // 32) * 4
for row in reversed(rows):  # bottom-up, as the icon's bitmap is stored
    bits = bytearray(mask_stride)
    for x in range(width):
        colour = table[row[x * per_pixel : (x + 1) * per_pixel]]
        if colour is None:
            pixels += b"\0\0\0\0"
            bits[x // 8] |= 0x80 >> (x % 8)
        else:
            pixels += bytes((colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16, 0xFF))
    mask += bits

header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
image = header + pixels + mask
directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32, len(image), 22)
target.write_bytes(directory + image)
sys.stdout.write(f"{target.relative_to(root)}: {width} x {height}\n")
