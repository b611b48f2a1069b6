#!/usr/bin/python3
"""Makes the page's copies of the window's faces: AR PL UMing (for 宋体) and AR PL UKai (for
隶书) from Debian's fonts-arphic-uming and fonts-arphic-ukai, cut down to the characters that the
window shows or that a user types and must see (printable ASCII, full-width digits), as WOFF2.

usage: subset_faces.py OUTPUT_FOLDER TEXT_FILE...

Every character of the text files is kept. The Arphic Public License allows a changed copy
under the same licence, with a notice of the change: each face says in its name table that it
is a subset converted to WOFF2, and the licence's text is written beside the faces.
"""
import gzip
import logging
import re
import pathlib
import sys

from fontTools import subset

FACES = [
    # (Debian's file, the face in it, the page's file, the Debian package, the face's name in
    # the controls table or None for the page's own face)
    ("/usr/share/fonts/truetype/arphic/uming.ttc", 0, "uming.woff2", "fonts-arphic-uming", None),
    ("/usr/share/fonts/truetype/arphic/ukai.ttc", 0, "ukai.woff2", "fonts-arphic-ukai", "kLiShu"),
]
LICENCES = [
    ("english/ARPHICPL.TXT.gz", "ARPHICPL.TXT"),
    ("zh_CN.UTF-8/ARPHICPL.TXT.gz", "ARPHICPL.zh_CN.TXT"),
]
NOTICE = (
    "Changed from the Debian package {package}: cut down to the characters of a wage tax "
    "calculator's page and converted to WOFF2. Distributed under the Arphic Public License, "
    "whose text is in ARPHICPL.TXT beside this file."
)

# What a user may type and must see in any box: printable ASCII and the full-width digits.
TYPED = "".join(chr(c) for c in range(0x20, 0x7F)) + "０１２３４５６７８９，．－"


def characters(paths, font_name=None):
    text = TYPED
    for path in paths:
        content = pathlib.Path(path).read_text(encoding="utf-8")
        if font_name is None:
            text += content
        else:
            # Only the texts of the controls table's rows drawn in that face.
            text += "".join(re.findall(r'"([^"]*)",[^\n]*' + font_name, content))
    # Only what can be drawn: no line breaks or other control characters.
    return sorted({ch for ch in text if ord(ch) >= 0x20 and ord(ch) != 0x7F})


def make_face(source, number, target, package, kept):
    options = subset.Options()
    options.flavor = "woff2"
    options.font_number = number
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = False
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(ch) for ch in kept])
    subsetter.subset(font)
    names = font["name"]
    notice = NOTICE.format(package=package)
    # The licence description (13) and the description (10) carry the notice of the change.
    for name_id in (10, 13):
        names.setName(notice, name_id, 3, 1, 0x409)
        names.setName(notice, name_id, 1, 0, 0)
    subset.save_font(font, target, options)


def copy_licences(folder):
    for package in ("fonts-arphic-uming", "fonts-arphic-ukai"):
        root = pathlib.Path("/usr/share/doc") / package / "license"
        found = 0
        for source, name in LICENCES:
            for candidate in root.glob(source.replace("UTF-8", "[Uu][Tt][Ff]-8")):
                (folder / name).write_bytes(gzip.decompress(candidate.read_bytes()))
                found += 1
                break
        if found == len(LICENCES):
            return
    sys.exit("subset_faces.py: the Arphic Public License's text is not where Debian puts it")


def main():
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # tables it drops, named one by one
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    folder = pathlib.Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for source, number, target, package, font_name in FACES:
        kept = characters(sys.argv[2:], font_name)
        make_face(source, number, str(folder / target), package, kept)
    copy_licences(folder)


if __name__ == "__main__":
    main()
