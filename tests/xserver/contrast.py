#!/usr/bin/env python3
# contrast.py SHOT.ppm NAME:X,Y,W,H[:selected] ...: for each region the
# commonest colour is the background (the second commonest, the selection, with
# :selected), the text the pixel farthest from it in contrast; the cursor,
# drawn inverted, is left out. Prints NAME TEXT BACKGROUND RATIO.
import sys
from collections import Counter

def read_ppm(path):
    data = open(path, 'rb').read()
    parts, pos = [], 0
    while len(parts) < 4:
        while data[pos:pos+1].isspace(): pos += 1
        if data[pos:pos+1] == b'#':
            while data[pos:pos+1] != b'\n': pos += 1
            continue
        start = pos
        while not data[pos:pos+1].isspace(): pos += 1
        parts.append(data[start:pos])
    pos += 1
    w, h = int(parts[1]), int(parts[2])
    return w, h, data[pos:pos + 3 * w * h]

def lum(c):
    def ch(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    return 0.2126 * ch(c[0]) + 0.7152 * ch(c[1]) + 0.0722 * ch(c[2])

def ratio(a, b):
    la, lb = lum(a), lum(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)

w, h, px = read_ppm(sys.argv[1])
worst = 21
for region in sys.argv[2:]:
    name, box, *flags = region.split(':')
    x0, y0, bw, bh = map(int, box.split(','))
    pixels = [tuple(px[3 * (y * w + x):3 * (y * w + x) + 3]) for y in range(y0, y0 + bh) for x in range(x0, x0 + bw)]
    at = lambda x, y: tuple(px[3 * (y * w + x):3 * (y * w + x) + 3])
    bg = Counter(pixels).most_common(1)[0][0]
    if 'selected' in flags:
        # The selection is the commonest colour but the box's own ground (its
        # corner); only what lies inside the selection counts.
        ground = at(x0, y0)
        bg = next(c for c, _ in Counter(pixels).most_common() if c != ground)
        inside = [(x, y) for y in range(y0, y0 + bh) for x in range(x0, x0 + bw) if at(x, y) == bg]
        xs, ys = [x for x, _ in inside], [y for _, y in inside]
        pixels = [at(x, y) for y in range(min(ys), max(ys) + 1) for x in range(min(xs), max(xs) + 1)]
    # The cursor is one column of the inverted ground; black text on white is
    # that colour too, but spread over many columns.
    inverse = tuple(255 - v for v in bg)
    columns = {x for y in range(y0, y0 + bh) for x in range(x0, x0 + bw) if at(x, y) == inverse}
    cursor = inverse if columns and max(columns) - min(columns) <= 1 else None
    text = max((p for p in pixels if p != cursor), key=lambda p: ratio(p, bg))
    r = ratio(text, bg)
    worst = min(worst, r)
    print('%-8s #%02x%02x%02x on #%02x%02x%02x  %5.2f:1%s' % ((name,) + text + bg + (r, '' if r >= 4.5 else '  TOO LOW')))
sys.exit(0 if worst >= 4.5 else 1)
