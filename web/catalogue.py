#!/usr/bin/env python3
"""The page's catalogues of dotforge-cli's messages, made at build time from the CLI's own po/LANGUAGE.po files:

    catalogue.py OUT.js po/zh_TW.po ...

OUT.js is an ES module whose `catalogues` maps each language, as the browser names it (zh-TW), to its messages:
each English message id to its translation, a plural id to the list of its forms. Entries without a translation,
or marked fuzzy, are left out, as gettext leaves them out."""
import json
import pathlib
import sys


def unquote(text):
    # A PO string as xgettext writes it: a C string literal whose escapes (\n, \t, \", \\) JSON reads alike.
    return json.loads(text)


def entries(path):
    entry, key, fuzzy = {}, None, False
    for line in pathlib.Path(path).read_text(encoding='utf-8').splitlines() + ['']:
        line = line.strip()
        if not line:
            if entry.get('msgid'):
                yield entry, fuzzy
            entry, key, fuzzy = {}, None, False
        elif line.startswith('#,'):
            fuzzy = fuzzy or 'fuzzy' in line
        elif line.startswith('#'):
            continue
        elif line.startswith('"'):
            entry[key] += unquote(line)
        else:
            key, _, value = line.partition(' ')
            entry[key] = unquote(value)


def catalogue(path):
    messages = {}
    for entry, fuzzy in entries(path):
        if fuzzy:
            continue
        if 'msgid_plural' in entry:
            forms = [entry[k] for k in sorted(k for k in entry if k.startswith('msgstr['))]
            if all(forms):
                messages[entry['msgid']] = forms
        elif entry.get('msgstr'):
            messages[entry['msgid']] = entry['msgstr']
    return messages


def main():
    out, sources = sys.argv[1], sys.argv[2:]
    catalogues = {pathlib.Path(source).stem.replace('_', '-'): catalogue(source) for source in sources}
    text = ('// Made at build time from po/*.po by web/catalogue.py: dotforge-cli\'s messages in each language.\n'
            'export const catalogues = ' + json.dumps(catalogues, ensure_ascii=False, indent=1, sort_keys=True) +
            ';\n')
    pathlib.Path(out).write_text(text, encoding='utf-8')


main()
