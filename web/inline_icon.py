"""Writes the page with its tab's icon inside it, as a data: address, so that the icon is not
fetched a second time: the title bar's picture fetches icon.svg, and a browser fetches the
tab's icon with a request of its own, which asks the server again.

    python3 inline_icon.py PAGE ICON OUT
"""

import base64
import sys
from pathlib import Path

kLink = '<link rel="icon" href="icon.svg" type="image/svg+xml">'


def main() -> None:
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    page, icon, out = (Path(argument) for argument in sys.argv[1:])
    html = page.read_text(encoding="utf-8")
    if html.count(kLink) != 1:
        sys.exit(f"inline_icon.py: {page} has no one {kLink}")
    data = base64.b64encode(icon.read_bytes()).decode("ascii")
    html = html.replace(kLink, f'<link rel="icon" href="data:image/svg+xml;base64,{data}" type="image/svg+xml">')
    part = out.with_name(out.name + ".part")
    part.write_text(html, encoding="utf-8")
    part.replace(out)


if __name__ == "__main__":
    main()
