#!/usr/bin/env bash
# Checks the shipped desktop integration and the manual:
#  - the .desktop file passes desktop-file-validate (no error, no warning);
#  - the AppStream metainfo passes appstreamcli validate --strict, offline;
#  - the manual (data/help) works offline: every local link and anchor
#    resolves, no page loads anything from outside, every page can be
#    reached from index.html, and the pages the Help menu's web links name
#    (news.htm, contact.htm, skins.htm) are there.
# With an installation prefix as argument (the folder given to
# `cmake --install --prefix`), also checks that the files were installed to
# their standard places, that the skins page carries the .skn format, and
# validates the installed tree.
# Needs: desktop-file-utils, appstream, python3.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
desktop_dir="$top/data/desktop"
help_dir="$top/data/help"
id=org.sonvale.Sonvale
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# desktop-file-validate exits non-zero on errors only; warnings count as
# failures here too (hints do not).
check_desktop_file() {
  local file=$1 report
  if ! report=$(desktop-file-validate --no-hints "$file" 2>&1); then
    fail "desktop-file-validate $file"
  elif [ -n "$report" ]; then
    fail "desktop-file-validate reports warnings for $file"
  fi
  [ -z "$report" ] || echo "$report" >&2
}

check_metainfo() {
  local file=$1
  if ! appstreamcli validate --no-net --strict "$file" >/dev/null 2>&1; then
    appstreamcli validate --no-net --strict --explain "$file" >&2 || true
    fail "appstreamcli validate $file"
  fi
}

check_manual() {
  /usr/bin/env python3 - "$1" <<'PYTHON'
import sys
from html.parser import HTMLParser
from pathlib import Path
from urllib.parse import unquote, urlsplit

root = Path(sys.argv[1]).resolve()
pages = sorted(p for p in root.iterdir() if p.suffix in (".html", ".htm"))
errors = []

# Attributes that load something into the page (as opposed to links the
# reader follows): these must never leave the manual's folder.
LOADING = {("link", "href"), ("img", "src"), ("script", "src"), ("iframe", "src"),
           ("audio", "src"), ("video", "src"), ("source", "src"), ("embed", "src"),
           ("object", "data")}


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids = set()
        self.refs = []  # (tag, attribute, value, line)

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("id", "name") and value:
                if name == "id" and value in self.ids:
                    errors.append(f"{self.path.name}:{self.getpos()[0]}: duplicate id \"{value}\"")
                self.ids.add(value)
            if name in ("href", "src", "data") and value is not None:
                self.refs.append((tag, name, value, self.getpos()[0]))
            if name == "style" and "url(" in (value or ""):
                errors.append(f"{self.path.name}:{self.getpos()[0]}: inline style loads a resource")
        if tag == "script":
            errors.append(f"{self.path.name}:{self.getpos()[0]}: the manual needs no script")


parsed = {}
for path in pages:
    page = Page()
    page.path = path
    page.feed(path.read_text(encoding="utf-8"))
    page.close()
    parsed[path] = page

for css in root.glob("*.css"):
    text = css.read_text(encoding="utf-8")
    if "url(" in text or "@import" in text:
        errors.append(f"{css.name}: the stylesheet loads a resource")

links = {path: set() for path in pages}
for path, page in parsed.items():
    for tag, attribute, value, line in page.refs:
        where = f"{path.name}:{line}"
        parts = urlsplit(value)
        if parts.scheme or value.startswith("//"):
            if (tag, attribute) in LOADING:
                errors.append(f"{where}: loads {value} from outside the manual")
            elif parts.scheme not in ("http", "https", "mailto"):
                errors.append(f"{where}: unexpected link {value}")
            continue
        target = (path.parent / unquote(parts.path)).resolve() if parts.path else path
        if root not in target.parents and target != root:
            errors.append(f"{where}: {value} leaves the manual's folder")
            continue
        if not target.is_file():
            errors.append(f"{where}: {value}: no such file")
            continue
        if parts.fragment:
            target_page = parsed.get(target)
            if target_page is None or unquote(parts.fragment) not in target_page.ids:
                errors.append(f"{where}: {value}: no such anchor")
        if target in links:
            links[path].add(target)

index = root / "index.html"
for required in ("index.html", "news.htm", "contact.htm", "skins.htm", "style.css"):
    if not (root / required).is_file():
        errors.append(f"{required} is missing")

reached, todo = set(), [index] if index.is_file() else []
while todo:
    page = todo.pop()
    if page not in reached:
        reached.add(page)
        todo.extend(links.get(page, ()))
for path in pages:
    if path not in reached:
        errors.append(f"{path.name} cannot be reached from index.html")

for error in errors:
    print(f"manual: {error}", file=sys.stderr)
print(f"manual: {len(pages)} pages checked, {len(errors)} problem(s)")
sys.exit(1 if errors else 0)
PYTHON
}

check_installed() {
  local prefix=$1 data=$1/share
  for file in "applications/$id.desktop" "metainfo/$id.metainfo.xml" \
              "icons/hicolor/scalable/apps/$id.svg" \
              "icons/hicolor/48x48/apps/$id.png" "icons/hicolor/128x128/apps/$id.png" \
              "icons/hicolor/256x256/apps/$id.png" \
              sonvale/help/index.html sonvale/help/news.htm sonvale/help/contact.htm \
              sonvale/help/skins.htm; do
    [ -f "$data/$file" ] || fail "not installed: share/$file"
  done
  [ ! -e "$data/sonvale/desktop" ] || fail "the desktop files were installed into share/sonvale too"
  # The installed skins page carries the .skn format from the skins' README.
  if grep -q 'SKN-FORMAT' "$data/sonvale/help/skins.htm" ||
     ! grep -q 'id="format-keys"' "$data/sonvale/help/skins.htm"; then
    fail "share/sonvale/help/skins.htm lacks the .skn format"
  fi
  if ! appstreamcli validate-tree --no-net "$prefix" >/dev/null 2>&1; then
    appstreamcli validate-tree --no-net --explain "$prefix" >&2 || true
    fail "appstreamcli validate-tree $prefix"
  fi
  check_manual "$data/sonvale/help" || fail "the installed manual"
}

for tool in desktop-file-validate appstreamcli python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

check_desktop_file "$desktop_dir/$id.desktop"
check_metainfo "$desktop_dir/$id.metainfo.xml"
check_manual "$help_dir" || fail "the manual"
for size in 48 128 256; do
  png="$desktop_dir/icons/${size}x${size}/$id.png"
  [ -f "$png" ] || { fail "missing icon $png"; continue; }
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  dims=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk 'NF == 8 {print $3*256+$4 "x" $7*256+$8}') || true
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims, not ${size}x${size}"
done
if [ $# -ge 1 ]; then
  check_installed "$1"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "desktop file, metainfo, icons and manual: all checks passed"
