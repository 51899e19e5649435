#!/usr/bin/env python3
"""Adds every help page that the contents page does not link yet to the end
of its list, titled by the page's <h1>. Run after adding pages; the help-page
test fails while a page is missing from the contents."""
import html
import pathlib
import re

here = pathlib.Path(__file__).resolve().parent
for lang in ("de", "en"):
    folder = here / lang
    index = folder / "index.html"
    text = index.read_text(encoding="utf-8")
    linked = set(re.findall(r'href="([^"#]+)', text))
    added = []
    for page in sorted(folder.glob("*.html")):
        if page.name == "index.html" or page.name in linked:
            continue
        m = re.search(r"<h1[^>]*>(.*?)</h1>", page.read_text(encoding="utf-8"), re.S)
        title = html.unescape(re.sub(r"<[^>]+>", "", m.group(1))).strip() if m else page.stem
        added.append('<li><a href="%s">%s</a></li>' % (page.name, html.escape(title)))
    if added:
        text = text.replace("</ul>", "".join(added) + "</ul>", 1)
        index.write_text(text, encoding="utf-8")
    print(lang, "added", len(added))
