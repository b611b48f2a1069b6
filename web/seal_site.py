"""Seals the calculator's site once its files are in place: writes the service worker with the
list of the files it keeps, each with its SHA-256, and the version (a hash of them all), so
that every change of a file is a new worker; then writes a brotli and a gzip copy beside each
file that compresses (FILE.br, FILE.gz), for a server that sends them as they are.

    python3 seal_site.py SITE TEMPLATE STAMP [NAME...]

NAME: a site-relative file the worker keeps. With no NAME, the names of the worker already in
SITE are kept (a rebuild of the worker alone, after a file changed). STAMP is touched last.
Every file is written beside itself and moved into place, so that a server never sends half
of one.
"""

import gzip
import hashlib
import json
import os
import re
import sys
from pathlib import Path

import brotli

kWorker = "service-worker.js"
kVersionMark = "@SITE_VERSION@"
kFilesMark = '{ "@SITE_FILES@": "" }'
kFilesLine = re.compile(r"^const kFiles = (\{.*\});$", re.MULTILINE)
# What compresses: text and WebAssembly. Faces (WOFF2) and bitmaps are compressed already.
kCompressible = {".html", ".js", ".mjs", ".css", ".svg", ".wasm", ".webmanifest", ".json", ".txt"}
kCopies = {".br": lambda data: brotli.compress(data, quality=11),
           ".gz": lambda data: gzip.compress(data, compresslevel=9, mtime=0)}


def write(path: Path, data: bytes) -> None:
    if path.exists() and path.read_bytes() == data:
        return  # unchanged: its time stays, and so does a server's validator
    part = path.with_name(path.name + ".part")
    part.write_bytes(data)
    os.replace(part, path)


def names_of_worker(site: Path) -> list:
    text = (site / kWorker).read_text(encoding="utf-8")
    found = kFilesLine.search(text)
    if not found:
        sys.exit(f"seal_site.py: {site / kWorker} holds no list of files to keep")
    return list(json.loads(found.group(1)))


def seal(site: Path, template: Path, names: list) -> None:
    files = {}
    for name in sorted(set(names)):
        path = site / name
        if not path.is_file() or name == kWorker or Path(name).suffix in kCopies:
            sys.exit(f"seal_site.py: {name} is no file of the site that the worker can keep")
        files[name] = hashlib.sha256(path.read_bytes()).hexdigest()
    listing = "".join(f"{name} {digest}\n" for name, digest in files.items())
    version = hashlib.sha256(listing.encode()).hexdigest()[:16]
    worker = template.read_text(encoding="utf-8")
    if kVersionMark not in worker or kFilesMark not in worker:
        sys.exit(f"seal_site.py: {template} has no place for the version or the files")
    worker = worker.replace(kVersionMark, version)
    worker = worker.replace(kFilesMark, json.dumps(files, ensure_ascii=True, separators=(",", ":")))
    write(site / kWorker, worker.encode("utf-8"))

    for path in sorted(site.rglob("*")):
        if not path.is_file() or path.is_symlink() or path.name.endswith(".part"):
            continue
        suffix = path.suffix.lower()
        if suffix in kCopies:
            if not path.with_suffix("").is_file():
                path.unlink()  # the copy of a file that is gone
            continue
        data = path.read_bytes()
        for ending, compress in kCopies.items():
            copy = path.with_name(path.name + ending)
            packed = compress(data) if suffix in kCompressible else None
            if packed is not None and len(packed) < len(data):
                write(copy, packed)
            elif copy.exists():
                copy.unlink()


def main() -> None:
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    site, template, stamp = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    names = sys.argv[4:] or names_of_worker(site)
    seal(site, template, names)
    stamp.touch()


if __name__ == "__main__":
    main()
