"""Unit tests of scripts/pack_modules on a tiny commentary database (run by CTest with /usr/bin/python3)."""
import contextlib
import importlib.machinery
import importlib.util
import json
import os
import sqlite3
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "pack_modules")
loader = importlib.machinery.SourceFileLoader("pack_modules", SCRIPT)
spec = importlib.util.spec_from_loader("pack_modules", loader)
pack_modules = importlib.util.module_from_spec(spec)
loader.exec_module(pack_modules)

COMMENTARY = """
CREATE TABLE sources (id TEXT PRIMARY KEY, name TEXT NOT NULL, short TEXT NOT NULL,
                      blurb TEXT NOT NULL, scope TEXT NOT NULL, sort INTEGER NOT NULL);
CREATE TABLE entries (id INTEGER PRIMARY KEY, source TEXT NOT NULL, book INTEGER NOT NULL,
                      chapter INTEGER NOT NULL, verse_start INTEGER NOT NULL,
                      verse_end INTEGER NOT NULL, text TEXT NOT NULL);
CREATE INDEX entries_by_chapter ON entries (source, book, chapter, verse_start, verse_end);
CREATE VIRTUAL TABLE entries_fts USING fts5(text, content='entries', content_rowid='id');
INSERT INTO sources VALUES ('zeta', 'Zeta Notes', 'Z', '', 'ot', 1), ('alpha', 'Alpha Comments', 'A', '', 'nt', 2);
INSERT INTO entries (source, book, chapter, verse_start, verse_end, text) VALUES
  ('zeta', 19, 23, 1, 1, 'zeta on the shepherd'), ('alpha', 43, 3, 16, 16, 'alpha on love'),
  ('zeta', 19, 23, 2, 3, 'zeta on still waters'), ('alpha', 45, 1, 17, 17, 'alpha on faith');
INSERT INTO entries_fts(entries_fts) VALUES('rebuild');
"""


class PackWriter(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.source = os.path.join(self.tmp.name, "commentary.sqlite")
        with contextlib.closing(sqlite3.connect(self.source)) as db:
            db.executescript(COMMENTARY)

    def tearDown(self):
        self.tmp.cleanup()

    def rows(self, path, sql):
        with contextlib.closing(sqlite3.connect(path)) as db:
            return db.execute(sql).fetchall()

    def test_each_pack_holds_only_its_own_rows_and_no_full_text_table(self):
        for item, texts in (("zeta", ["zeta on the shepherd", "zeta on still waters"]),
                            ("alpha", ["alpha on love", "alpha on faith"])):
            pack = os.path.join(self.tmp.name, item + ".sqlite")
            pack_modules.write_item_pack(self.source, "commentary", item, pack)
            self.assertEqual([r[0] for r in self.rows(pack, "SELECT id FROM sources")], [item])
            self.assertEqual([r[0] for r in self.rows(pack, "SELECT text FROM entries ORDER BY id")], texts)
            self.assertEqual({r[0] for r in self.rows(pack, "SELECT DISTINCT source FROM entries")}, {item})
            names = {r[0] for r in self.rows(pack, "SELECT name FROM sqlite_master")}
            self.assertIn("entries_by_chapter", names)
            self.assertFalse(any(n.startswith("entries_fts") for n in names), names)

    def test_catalog_lists_items_in_display_order_and_output_repeats_byte_for_byte(self):
        out = os.path.join(self.tmp.name, "out")
        resources = os.path.join(self.tmp.name, "resources")
        os.mkdir(resources)
        os.replace(self.source, os.path.join(resources, "commentary.sqlite"))
        pack_modules.MODULES, saved = ["commentary"], pack_modules.MODULES
        try:
            pack_modules.pack_into(out, resources, pack_modules.base_url("https://h.example/m"), "3")
            first = {n: open(os.path.join(out, n), "rb").read()
                     for n in ("modules.json", "items/commentary/zeta.sqlite", "items/commentary/alpha.sqlite")}
            pack_modules.pack_into(out, resources, pack_modules.base_url("https://h.example/m/"), "3")
        finally:
            pack_modules.MODULES = saved
        for name, data in first.items():
            self.assertEqual(open(os.path.join(out, name), "rb").read(), data, name)
        catalog = json.loads(first["modules.json"])
        self.assertEqual(catalog["schemaVersion"], 2)
        (module,) = catalog["modules"]
        self.assertEqual(module["url"], "https://h.example/m/commentary.sqlite")
        self.assertEqual([(i["id"], i["name"], i["version"]) for i in module["items"]],
                         [("zeta", "Zeta Notes", "3"), ("alpha", "Alpha Comments", "3")])
        self.assertEqual(module["items"][1]["url"], "https://h.example/m/items/commentary/alpha.sqlite")
        self.assertEqual(sorted(n for n in os.listdir(self.tmp.name) if n.startswith(".")), [])

    def test_refusals(self):
        for url in ("ftp://h.example/", "h.example/m", "/m", "http://", "https://h.example/?a=1"):
            with self.assertRaises(pack_modules.PackError, msg=url):
                pack_modules.base_url(url)
        with open(os.path.join(self.tmp.name, "notes.txt"), "w") as f:
            f.write("keep me")
        with self.assertRaises(pack_modules.PackError):
            pack_modules.pack_into(self.tmp.name, self.tmp.name, "http://h/", "1")
        self.assertTrue(os.path.exists(os.path.join(self.tmp.name, "notes.txt")))
        with contextlib.closing(sqlite3.connect(self.source)) as db:
            db.execute("INSERT INTO sources VALUES ('../up', 'Bad', 'B', '', '', 3)")
            db.commit()
            with self.assertRaises(pack_modules.PackError):
                pack_modules.item_rows(db, "sources", "name")


if __name__ == "__main__":
    unittest.main()
