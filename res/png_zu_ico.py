#!/usr/bin/env python3
"""Writes an icon file (.ico) that holds a PNG image as it is, the form
Windows takes for icons of 256 x 256 pixels and scales down where it needs
a smaller one. The Windows build makes the program's icon this way from
res/zekomat.png (its resource file zekomat.rc names it).

    python3 res/png_zu_ico.py EINGABE.png AUSGABE.ico
"""

import struct
import sys


def main():
    eingabe, ausgabe = sys.argv[1], sys.argv[2]
    with open(eingabe, "rb") as datei:
        png = datei.read()
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        sys.exit(f"{eingabe}: no PNG image")
    breite, hoehe = struct.unpack(">II", png[16:24])
    if breite > 256 or hoehe > 256:
        sys.exit(f"{eingabe}: larger than 256 x 256 pixels")
    # The header (reserved, type 1 = icon, one image), then the image's
    # entry: width and height (0 for 256), no palette, 1 plane, 32 bits per
    # pixel, the size of its data and where it begins.
    kopf = struct.pack("<HHH", 0, 1, 1)
    eintrag = struct.pack("<BBBBHHII", breite % 256, hoehe % 256, 0, 0, 1, 32, len(png),
                          len(kopf) + 16)
    with open(ausgabe, "wb") as datei:
        datei.write(kopf + eintrag + png)


if __name__ == "__main__":
    main()
