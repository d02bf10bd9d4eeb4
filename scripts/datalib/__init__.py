"""Shared helpers of the corpus data builders (standard library only, run by /usr/bin/python3).

Every builder: takes --out FOLDER (the build's resource folder), writes its database to a temporary
file in that folder and renames it into place only when complete, so a failed build leaves nothing;
stops with one line naming what to install when a source is missing; inserts in sorted order and
VACUUMs at the end so that builds are deterministic.
"""
import argparse
import contextlib
import os
import shutil
import sqlite3
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def _find_shared_data():
    # The source data sit beside the project (shared/data); a worktree lies deeper, so look upwards.
    folder = os.path.dirname(ROOT)
    while True:
        candidate = os.path.join(folder, "shared", "data")
        if os.path.isdir(candidate) or os.path.dirname(folder) == folder:
            return candidate if os.path.isdir(candidate) else os.path.join(os.path.dirname(ROOT), "shared", "data")
        folder = os.path.dirname(folder)


SHARED_DATA = _find_shared_data()
DEB_CACHE = os.path.join(ROOT, "build", "deb-cache")


class MissingSource(Exception):
    """A source package or file is missing; the message says what to install."""


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(2)


def parse_args(description, products):
    """Standard arguments: --out FOLDER, and --products (prints the file names this builder makes)."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "resources"))
    parser.add_argument("--products", action="store_true", help="print the files this builder makes")
    args = parser.parse_args()
    if args.products:
        print("\n".join(products))
        sys.exit(0)
    os.makedirs(args.out, exist_ok=True)
    return args


def require_file(path, package):
    if not os.path.exists(path):
        raise MissingSource(f"missing {path}: install the Debian package {package} (scripts/install-deps.sh)")
    return path


def shared_data(*parts):
    path = os.path.join(SHARED_DATA, *parts)
    if not os.path.exists(path):
        raise MissingSource(f"missing source data {path} (expected beside the project in shared/data)")
    return path


def extract_deb(package):
    """Data-only Debian packages too large to install (bibledit-data, marble-qt-data): `apt-get download`
    into build/deb-cache and `dpkg -x` there once. Returns the extracted root folder."""
    root = os.path.join(DEB_CACHE, package)
    marker = os.path.join(root, ".extracted")
    if os.path.exists(marker):
        return root
    os.makedirs(DEB_CACHE, exist_ok=True)
    debs = [f for f in os.listdir(DEB_CACHE) if f.startswith(package + "_") and f.endswith(".deb")]
    if not debs:
        r = subprocess.run(["apt-get", "download", package], cwd=DEB_CACHE, capture_output=True, text=True)
        if r.returncode != 0:
            subprocess.run(["apt-get", "update", "-qq"], capture_output=True)
            r = subprocess.run(["apt-get", "download", package], cwd=DEB_CACHE, capture_output=True, text=True)
        if r.returncode != 0:
            raise MissingSource(f"cannot download the Debian package {package}: {r.stderr.strip()[:200]}")
        debs = [f for f in os.listdir(DEB_CACHE) if f.startswith(package + "_") and f.endswith(".deb")]
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    subprocess.run(["dpkg", "-x", os.path.join(DEB_CACHE, sorted(debs)[-1]), root], check=True)
    open(marker, "w").close()
    return root


@contextlib.contextmanager
def atomic_database(final_path):
    """Yields an sqlite3 connection on a temporary file; on success VACUUMs, closes and renames it to
    final_path; on any failure removes the temporary file and re-raises."""
    tmp = final_path + ".tmp"
    for leftover in (tmp, tmp + "-journal"):
        if os.path.exists(leftover):
            os.remove(leftover)
    con = sqlite3.connect(tmp)
    try:
        yield con
        con.commit()
        con.execute("VACUUM")
        con.close()
        os.replace(tmp, final_path)
    except BaseException:
        con.close()
        if os.path.exists(tmp):
            os.remove(tmp)
        raise


def run_builder(main):
    """Runs main(); a MissingSource ends the build with its one line and exit status 2."""
    try:
        main()
    except MissingSource as e:
        fail(str(e))
