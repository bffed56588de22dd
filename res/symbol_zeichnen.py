#!/usr/bin/env python3
"""Draws the ZEKOMAT application icon and writes it to res/zekomat.png.

The icon is a shaded globe with curved meridians and parallels, a straight
rectangular grid (the Gauss-Krueger grid) over its lower right part and a red
triangulation point marker on one grid crossing. 256 x 256 pixels, RGBA, the
background outside the globe transparent.

Only the Python standard library is used. Every shape is given as a signed
distance function (negative inside); pixels near an edge are supersampled,
so edges are anti-aliased. The output is the same on every run.

    python3 res/symbol_zeichnen.py              writes res/zekomat.png
    python3 res/symbol_zeichnen.py --vorschau DIR
        also writes previews to DIR: the icon at 32 px, that one enlarged
        8 times, and the 256 px icon on a light and on a dark background
"""

import math
import os
import struct
import sys
import zlib

GROESSE = 256
UNTERABTASTUNG = 5  # samples per pixel and axis at shape edges

# Globe: centre and radius in pixels, tilt of the north pole towards the
# viewer and the longitude facing the viewer, degrees.
MX, MY = 128.0, 128.0
RADIUS = 120.0
NEIGUNG = 22.0
DREHUNG = -12.0

# Light direction for the shading (x right, y down, z towards the viewer).
_l = (-0.55, -0.62, 0.56)
_n = math.sqrt(sum(c * c for c in _l))
LICHT = tuple(c / _n for c in _l)

# Gauss-Krueger grid: lines at these positions, inside this rectangle.
GITTER_LINIEN = (100.0, 140.0, 180.0, 220.0)
GITTER_BOX = (100.0, 100.0, 260.0, 260.0)  # x0, y0, x1, y1

# Triangulation point marker on a grid crossing.
PUNKT = (140.0, 140.0)


# --------------------------------------------------------------------------
# Buffer and compositing (premultiplied RGBA, floats 0..1)

def neuer_puffer():
    return [[0.0, 0.0, 0.0, 0.0] for _ in range(GROESSE * GROESSE)]


def malen(puffer, deckung, farbe):
    """Composites colour over the buffer where the coverage is not zero.

    deckung: dict pixel index -> coverage 0..1.
    farbe: (r, g, b, a) tuple, or a function (x, y) -> (r, g, b, a) called
    with the pixel centre.
    """
    for i, c in deckung.items():
        if c <= 0.0:
            continue
        if callable(farbe):
            r, g, b, a = farbe(i % GROESSE + 0.5, i // GROESSE + 0.5)
        else:
            r, g, b, a = farbe
        a *= c
        if a <= 0.0:
            continue
        p = puffer[i]
        k = 1.0 - a
        p[0] = r * a + p[0] * k
        p[1] = g * a + p[1] * k
        p[2] = b * a + p[2] * k
        p[3] = a + p[3] * k


# --------------------------------------------------------------------------
# Coverage from signed distance functions

def deckung(sdf, box, maske=None):
    """Coverage of the shape sdf(x, y) < 0 for every pixel in box.

    box: (x0, y0, x1, y1) in pixels, clipped to the image. Pixels farther
    than 0.75 px from the edge are taken as fully in or out, the others are
    supersampled. maske: optional coverage dict the result is multiplied by.
    """
    x0 = max(0, int(math.floor(box[0])))
    y0 = max(0, int(math.floor(box[1])))
    x1 = min(GROESSE, int(math.ceil(box[2])) + 1)
    y1 = min(GROESSE, int(math.ceil(box[3])) + 1)
    n = UNTERABTASTUNG
    versatz = [(k + 0.5) / n for k in range(n)]
    ergebnis = {}
    for py in range(y0, y1):
        for px in range(x0, x1):
            i = py * GROESSE + px
            m = 1.0
            if maske is not None:
                m = maske.get(i, 0.0)
                if m <= 0.0:
                    continue
            d = sdf(px + 0.5, py + 0.5)
            if d > 0.75:
                continue
            if d < -0.75:
                c = 1.0
            else:
                treffer = 0
                for oy in versatz:
                    for ox in versatz:
                        if sdf(px + ox, py + oy) < 0.0:
                            treffer += 1
                c = treffer / (n * n)
            if c > 0.0:
                ergebnis[i] = c * m
    return ergebnis


def abstand_strecke(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0.0 else ((x - ax) * dx + (y - ay) * dy) / ll
    t = 0.0 if t < 0.0 else (1.0 if t > 1.0 else t)
    ex, ey = ax + t * dx - x, ay + t * dy - y
    return math.sqrt(ex * ex + ey * ey)


class Linienzug:
    """Union of line segments of one width, with a bucket grid for speed."""

    ZELLE = 8

    def __init__(self, strecken, breite):
        self.halb = breite / 2.0
        self.eimer = {}
        rand = self.halb + 2.0
        z = self.ZELLE
        for s in strecken:
            ax, ay, bx, by = s
            for cy in range(int((min(ay, by) - rand) // z),
                            int((max(ay, by) + rand) // z) + 1):
                for cx in range(int((min(ax, bx) - rand) // z),
                                int((max(ax, bx) + rand) // z) + 1):
                    self.eimer.setdefault((cx, cy), []).append(s)
        xs = [v for s in strecken for v in (s[0], s[2])]
        ys = [v for s in strecken for v in (s[1], s[3])]
        self.box = (min(xs) - rand, min(ys) - rand,
                    max(xs) + rand, max(ys) + rand)

    def __call__(self, x, y):
        z = self.ZELLE
        liste = self.eimer.get((int(x // z), int(y // z)))
        if not liste:
            return 2.0  # no segment nearby: clearly outside
        d = min(abstand_strecke(x, y, *s) for s in liste)
        return d - self.halb


def kreis(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def polygon(ecken, rundung=0.0):
    """Exact signed distance of a convex or simple polygon, corners rounded."""
    def sdf(x, y):
        d = min(abstand_strecke(x, y, *ecken[k], *ecken[(k + 1) % len(ecken)])
                for k in range(len(ecken)))
        innen = False
        j = len(ecken) - 1
        for k in range(len(ecken)):
            xi, yi = ecken[k]
            xj, yj = ecken[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                innen = not innen
            j = k
        return (-d if innen else d) - rundung
    return sdf


def rechteck(x0, y0, x1, y1):
    def sdf(x, y):
        dx = max(x0 - x, x - x1)
        dy = max(y0 - y, y - y1)
        if dx > 0.0 and dy > 0.0:
            return math.hypot(dx, dy)
        return max(dx, dy)
    return sdf


# --------------------------------------------------------------------------
# The globe

def mischen(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(len(a)))


def kugel_normale(x, y):
    """Unit normal of the globe seen at pixel (x, y), clamped to the rim."""
    nx = (x - MX) / RADIUS
    ny = (y - MY) / RADIUS
    q = nx * nx + ny * ny
    if q > 1.0:
        s = 1.0 / math.sqrt(q)
        nx, ny, q = nx * s, ny * s, 1.0
    return nx, ny, math.sqrt(max(0.0, 1.0 - q))


OZEAN_TIEF = (0.035, 0.180, 0.420)
OZEAN_MITTE = (0.090, 0.420, 0.760)
OZEAN_HELL = (0.420, 0.760, 0.980)


def ozeanfarbe(x, y):
    nx, ny, nz = kugel_normale(x, y)
    diffus = max(0.0, nx * LICHT[0] + ny * LICHT[1] + nz * LICHT[2])
    t = 0.18 + 0.82 * diffus
    if t < 0.6:
        farbe = mischen(OZEAN_TIEF, OZEAN_MITTE, t / 0.6)
    else:
        farbe = mischen(OZEAN_MITTE, OZEAN_HELL, (t - 0.6) / 0.4)
    # Soft highlight: reflection of the light towards the viewer.
    hx, hy, hz = LICHT[0], LICHT[1], LICHT[2] + 1.0
    hn = math.sqrt(hx * hx + hy * hy + hz * hz)
    spiegel = max(0.0, (nx * hx + ny * hy + nz * hz) / hn) ** 40
    farbe = mischen(farbe, (1.0, 1.0, 1.0), 0.55 * spiegel)
    # Slightly darker towards the rim.
    rand = (1.0 - nz) ** 3
    farbe = mischen(farbe, OZEAN_TIEF, 0.35 * rand)
    return farbe + (1.0,)


def projektion(breite, laenge):
    """Screen position and depth of a point on the globe, degrees in."""
    b = math.radians(breite)
    l = math.radians(laenge - DREHUNG)
    x = math.cos(b) * math.sin(l)
    y = math.sin(b)
    z = math.cos(b) * math.cos(l)
    t = math.radians(NEIGUNG)
    y2 = y * math.cos(t) - z * math.sin(t)
    z2 = y * math.sin(t) + z * math.cos(t)
    return MX + RADIUS * x, MY - RADIUS * y2, z2


def sichtbare_strecken(punkte):
    """Segments of a point sequence on the near side of the globe."""
    strecken = []
    for (ax, ay, az), (bx, by, bz) in zip(punkte, punkte[1:]):
        if az < 0.0 and bz < 0.0:
            continue
        if az < 0.0 or bz < 0.0:
            # Cut at the rim, z = 0.
            t = az / (az - bz)
            cx, cy = ax + (bx - ax) * t, ay + (by - ay) * t
            if az < 0.0:
                ax, ay = cx, cy
            else:
                bx, by = cx, cy
        strecken.append((ax, ay, bx, by))
    return strecken


def gradnetz():
    strecken = []
    schritte = 240
    for laenge in range(-180, 180, 30):
        punkte = [projektion(-90.0 + 180.0 * k / schritte, laenge)
                  for k in range(schritte + 1)]
        strecken += sichtbare_strecken(punkte)
    for breite in (-60, -30, 0, 30, 60):
        punkte = [projektion(breite, -180.0 + 360.0 * k / schritte)
                  for k in range(schritte + 1)]
        strecken += sichtbare_strecken(punkte)
    return strecken


def gradnetzfarbe(x, y):
    # Lines fade towards the rim, where they crowd together.
    _, _, nz = kugel_normale(x, y)
    return (0.86, 0.95, 1.0, 0.62 * min(1.0, 0.25 + 1.1 * nz))


# --------------------------------------------------------------------------
# The picture

def zeichnen():
    puffer = neuer_puffer()
    ganz = (0.0, 0.0, GROESSE, GROESSE)

    # Globe disc.
    scheibe = deckung(kreis(MX, MY, RADIUS), ganz)
    malen(puffer, scheibe, ozeanfarbe)

    # Meridians and parallels.
    netz = Linienzug(gradnetz(), 1.7)
    malen(puffer, deckung(netz, netz.box, scheibe), gradnetzfarbe)

    # Grid sheet: a light tint under the grid lines, inside the disc.
    x0, y0, x1, y1 = GITTER_BOX
    blatt = deckung(rechteck(x0, y0, x1, y1), GITTER_BOX, scheibe)
    malen(puffer, blatt, (1.0, 1.0, 1.0, 0.16))

    # Grid lines: straight, dark, slightly transparent.
    linien = []
    for v in GITTER_LINIEN:
        linien.append((v, y0, v, y1))
        linien.append((x0, v, x1, v))
    gitter = Linienzug(linien, 3.6)
    malen(puffer, deckung(gitter, gitter.box, scheibe),
          (0.04, 0.09, 0.16, 0.66))

    # Triangulation point: red triangle with white border and a centre dot,
    # a soft shadow under it.
    px, py = PUNKT
    h = 52.0  # height of the triangle
    seite = h * 2.0 / math.sqrt(3.0)
    ecken = [(px, py - h * 2.0 / 3.0),
             (px + seite / 2.0, py + h / 3.0),
             (px - seite / 2.0, py + h / 3.0)]
    schatten = [(ex + 2.5, ey + 3.5) for ex, ey in ecken]
    for breite, alpha in ((8.0, 0.10), (6.0, 0.12), (4.0, 0.16)):
        sdf = polygon(schatten, breite)
        malen(puffer, deckung(sdf, (px - 50, py - 50, px + 55, py + 55), scheibe),
              (0.0, 0.02, 0.08, alpha))
    rand = polygon(ecken, 5.0)
    malen(puffer, deckung(rand, (px - 50, py - 50, px + 50, py + 50)),
          (1.0, 1.0, 1.0, 1.0))
    innen = polygon(ecken, 0.0)
    malen(puffer, deckung(innen, (px - 50, py - 50, px + 50, py + 50)),
          (0.86, 0.10, 0.10, 1.0))
    malen(puffer, deckung(kreis(px, py, 5.0), (px - 8, py - 8, px + 8, py + 8)),
          (1.0, 1.0, 1.0, 1.0))

    # Thin dark rim so the globe stands out on light backgrounds.
    ring = lambda x, y: abs(math.hypot(x - MX, y - MY) - (RADIUS - 0.9)) - 0.9
    malen(puffer, deckung(ring, ganz, scheibe), (0.02, 0.12, 0.30, 0.85))
    return puffer


# --------------------------------------------------------------------------
# Output

def png_schreiben(pfad, puffer, groesse):
    """Writes a premultiplied float buffer as an 8-bit RGBA PNG."""
    zeilen = bytearray()
    for y in range(groesse):
        zeilen.append(0)  # filter type none
        for x in range(groesse):
            r, g, b, a = puffer[y * groesse + x]
            if a <= 0.0:
                zeilen += b"\0\0\0\0"
                continue
            wert = [r / a, g / a, b / a, a]
            zeilen += bytes(min(255, max(0, int(v * 255.0 + 0.5))) for v in wert)

    def block(art, daten):
        return (struct.pack(">I", len(daten)) + art + daten
                + struct.pack(">I", zlib.crc32(art + daten) & 0xFFFFFFFF))

    kopf = struct.pack(">IIBBBBB", groesse, groesse, 8, 6, 0, 0, 0)
    with open(pfad, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(block(b"IHDR", kopf))
        f.write(block(b"IDAT", zlib.compress(bytes(zeilen), 9)))
        f.write(block(b"IEND", b""))


def verkleinern(puffer, faktor):
    """Box filter on the premultiplied values."""
    neu = GROESSE // faktor
    ergebnis = []
    flaeche = faktor * faktor
    for y in range(neu):
        for x in range(neu):
            s = [0.0, 0.0, 0.0, 0.0]
            for yy in range(y * faktor, (y + 1) * faktor):
                for xx in range(x * faktor, (x + 1) * faktor):
                    p = puffer[yy * GROESSE + xx]
                    for k in range(4):
                        s[k] += p[k]
            ergebnis.append([v / flaeche for v in s])
    return ergebnis, neu


def vergroessern(puffer, groesse, faktor):
    neu = groesse * faktor
    return [puffer[(y // faktor) * groesse + x // faktor]
            for y in range(neu) for x in range(neu)], neu


def auf_grund(puffer, farbe):
    return [[p[0] + farbe[0] * (1 - p[3]), p[1] + farbe[1] * (1 - p[3]),
             p[2] + farbe[2] * (1 - p[3]), 1.0] for p in puffer]


def main():
    hier = os.path.dirname(os.path.abspath(__file__))
    puffer = zeichnen()
    png_schreiben(os.path.join(hier, "zekomat.png"), puffer, GROESSE)
    if len(sys.argv) == 3 and sys.argv[1] == "--vorschau":
        ziel = sys.argv[2]
        klein, g = verkleinern(puffer, 8)
        png_schreiben(os.path.join(ziel, "zekomat_32.png"), klein, g)
        gross, g2 = vergroessern(auf_grund(klein, (0.94, 0.94, 0.94)), g, 8)
        png_schreiben(os.path.join(ziel, "zekomat_32_x8.png"), gross, g2)
        png_schreiben(os.path.join(ziel, "zekomat_hell.png"),
                      auf_grund(puffer, (0.96, 0.96, 0.96)), GROESSE)
        png_schreiben(os.path.join(ziel, "zekomat_dunkel.png"),
                      auf_grund(puffer, (0.16, 0.17, 0.19)), GROESSE)
    elif len(sys.argv) != 1:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
