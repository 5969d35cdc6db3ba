#!/usr/bin/env python3
"""Puts the description of the .skn format into the manual's skins page.

    skin-format-page.py README.md SKINS_PAGE OUTPUT

The format is described once, in the section "## The format" of the skins'
README.md (Markdown); this turns that section into HTML and writes the skins
page with it in place of the line "<!-- SKN-FORMAT -->". Only the Markdown
the README uses is understood: "###" headings, paragraphs, "-" lists,
tables, fenced code blocks, `code`, **bold** and <!-- comments --> (left
out); any other heading or a malformed table is an error,
so that the page never shows half-converted text.
"""
import html
import re
import sys

PLACEHOLDER = "<!-- SKN-FORMAT -->"
SECTION = "## The format"


def inline(text):
    """Escapes text and turns `code` and **bold** into HTML."""
    parts = re.split(r"(`[^`]*`)", text)
    out = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) >= 2:
            out.append("<code>" + html.escape(part[1:-1], quote=False) + "</code>")
        else:
            escaped = html.escape(part, quote=False)
            out.append(re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", escaped))
    return "".join(out)


def slug(title):
    return "format-" + re.sub(r"[^a-z0-9]+", "-", title.lower()).strip("-")


def table(rows):
    cells = [[c.strip() for c in row.strip().strip("|").split("|")] for row in rows]
    if len(cells) < 2 or not all(re.fullmatch(r":?-+:?", c) for c in cells[1]):
        raise ValueError("a table needs a header row and a separator row")
    lines = ["<table>", "<thead><tr>" + "".join(f"<th>{inline(c)}</th>" for c in cells[0]) + "</tr></thead>",
             "<tbody>"]
    for row in cells[2:]:
        if len(row) != len(cells[0]):
            raise ValueError(f"table row with {len(row)} cells: {row}")
        lines.append("<tr>" + "".join(f"<td>{inline(c)}</td>" for c in row) + "</tr>")
    lines += ["</tbody>", "</table>"]
    return lines


def convert(markdown_lines):
    """The HTML of a run of Markdown lines."""
    out, i, n = [], 0, len(markdown_lines)
    while i < n:
        line = markdown_lines[i]
        if not line.strip():
            i += 1
        elif line.startswith("<!--"):
            while i < n and "-->" not in markdown_lines[i]:
                i += 1
            if i == n:
                raise ValueError("unclosed comment")
            i += 1
        elif line.startswith("```"):
            end = i + 1
            while end < n and not markdown_lines[end].startswith("```"):
                end += 1
            if end == n:
                raise ValueError("unclosed code block")
            code = "\n".join(markdown_lines[i + 1:end])
            out.append("<pre><code>" + html.escape(code, quote=False) + "</code></pre>")
            i = end + 1
        elif line.startswith("### "):
            title = line[4:].strip()
            out.append(f'<h3 id="{slug(title)}">{inline(title)}</h3>')
            i += 1
        elif line.startswith("#"):
            raise ValueError(f"unexpected heading: {line}")
        elif line.startswith("|"):
            end = i
            while end < n and markdown_lines[end].startswith("|"):
                end += 1
            out += table(markdown_lines[i:end])
            i = end
        elif line.startswith("- "):
            items = []
            while i < n and (markdown_lines[i].startswith("- ") or markdown_lines[i].startswith("  ")):
                if markdown_lines[i].startswith("- "):
                    items.append(markdown_lines[i][2:].strip())
                else:
                    items[-1] += " " + markdown_lines[i].strip()
                i += 1
            out.append("<ul>")
            out += [f"  <li>{inline(item)}</li>" for item in items]
            out.append("</ul>")
        else:
            paragraph = []
            while i < n and markdown_lines[i].strip() and not re.match(r"(#|\||- |```|<!--)", markdown_lines[i]):
                paragraph.append(markdown_lines[i].strip())
                i += 1
            out.append("<p>" + inline(" ".join(paragraph)) + "</p>")
    return out


def format_section(readme):
    lines = readme.splitlines()
    try:
        start = lines.index(SECTION) + 1
    except ValueError:
        raise ValueError(f'no "{SECTION}" section')
    end = next((k for k in range(start, len(lines)) if re.match(r"## ", lines[k])), len(lines))
    return lines[start:end]


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    readme_path, page_path, output_path = argv[1:]
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    try:
        if page.count(PLACEHOLDER) != 1:
            raise ValueError(f"{page_path} must hold {PLACEHOLDER} once")
        body = "\n".join(convert(format_section(readme)))
    except ValueError as error:
        print(f"skin-format-page: {readme_path}: {error}", file=sys.stderr)
        return 1
    with open(output_path, "w", encoding="utf-8") as f:
        f.write(page.replace(PLACEHOLDER, body))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
