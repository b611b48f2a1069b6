"""Writes a bitmap again with a palette of at most 64 colours, transparency kept: the app's
icons of the page then weigh a third of what the drawing's full colour makes them, with no
difference to be seen in a drawing of a few flat colours.

    python3 palette_png.py IN OUT
"""

import sys
from pathlib import Path

from PIL import Image


def main() -> None:
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, out = Path(sys.argv[1]), Path(sys.argv[2])
    with Image.open(source) as image:
        reduced = image.convert("RGBA").quantize(colors=64, method=Image.Quantize.FASTOCTREE)
    out.parent.mkdir(parents=True, exist_ok=True)
    part = out.with_name(out.name + ".part")
    reduced.save(part, format="PNG", optimize=True)
    part.replace(out)


if __name__ == "__main__":
    main()
