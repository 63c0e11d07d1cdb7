#!/usr/bin/env python3
# Size of every class and struct defined in a source tree: its members are the methods and the
# fields declared in its own body (constructors, destructors, operators, deleted and defaulted
# ones and static data included; nested types, using-declarations and friends are not members).
# A reading of the text, not a compiler's: good enough to find the large classes.
# With --forwarders it counts instead, on public headers (not *_internal.h), the same-name
# forwarders: inline methods whose one statement calls the method of the same name elsewhere
# (--forwarders-named lists their names).
# Usage: scripts/class_sizes.py [folder ...] [--over N] [--top N] [--forwarders|--forwarders-named]
# (default folder native/sonveil; tests/, testing/, bench/ and fuzz/ folders left out)
import os, re, sys

SKIP_DIRS = {'tests', 'testing', 'bench', 'fuzz'}
ACCESS = {'public', 'private', 'protected'}
NOT_MEMBERS = ('using', 'typedef', 'friend', 'static_assert', 'enum', 'class', 'struct', 'union', 'template')


def strip_comments_and_literals(text):
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            i = n if j < 0 else j + 2
            out.append(' ')
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(')' + m.group(1) + '"', i) if m else -1
            out.append('""')
            i = n if end < 0 else end + len(m.group(1)) + 2
        elif c in '"\'':
            if c == "'" and i > 0 and text[i - 1].isalnum():  # digit separator 1'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    text = ''.join(out)
    return re.sub(r'^\s*#.*$', '', text, flags=re.M)


def matching(text, i, open_, close):
    depth = 0
    for j in range(i, len(text)):
        if text[j] == open_:
            depth += 1
        elif text[j] == close:
            depth -= 1
            if depth == 0:
                return j
    return len(text) - 1


def without_templates(s):
    # Drops template argument lists so that std::function<void(int)> reads as a plain type.
    out, depth = [], 0
    for k, c in enumerate(s):
        prev = s[:k].rstrip()[-1:] if k else ''
        if c == '<' and (prev.isalnum() or prev in '_>') and not s[:k].rstrip().endswith('operator'):
            depth += 1
        elif c == '>' and depth > 0:
            depth -= 1
        elif depth == 0:
            out.append(c)
    return ''.join(out)


def classify(stmt):
    s = ' '.join(stmt.split())
    s = re.sub(r'^(\[\[[^\]]*\]\]\s*)+', '', s)
    while s.startswith('template'):
        s = without_templates(s)[len('template'):].strip()
    if not s:
        return None
    first = re.match(r'\w+', s)
    if first and first.group(0) in NOT_MEMBERS:
        return None
    plain = without_templates(s)
    cut = min([k for k in (plain.find('='), plain.find('{')) if k >= 0], default=len(plain))
    head = plain[:cut]
    if '(' in head or re.search(r'\boperator\b', head):
        return 'method'
    return 'field'


def method_name(head):
    plain = without_templates(' '.join(head.split()))
    m = re.search(r'(~?\w+)\s*\(', plain)
    return m.group(1) if m else None


def forwarded_name(head, body):
    # A method whose whole body calls the method of the same name on something else.
    name = method_name(head)
    stmts = [x for x in body.split(';') if x.strip()]
    if not name or len(stmts) != 1:
        return None
    call = re.match(r'\s*(return\s+)?(std::move\()?[\w:\->.()\[\]*]*?(\.|->|::)' + re.escape(name) + r'\s*[(<]', stmts[0])
    return name if call else None


def members(body):
    """Methods and fields at the top level of a class body, and the nested class bodies."""
    counts = {'method': 0, 'field': 0, 'forwarders': []}
    nested = []
    stmt, i, n = '', 0, len(body)
    init_list = False
    while i < n:
        c = body[i]
        if c in '([':
            j = matching(body, i, c, ')' if c == '(' else ']')
            stmt += body[i:j + 1]
            i = j + 1
            continue
        if c == ':' and stmt.strip() in ACCESS:
            stmt, i = '', i + 1
            continue
        if c == ':' and not init_list and body[i + 1:i + 2] != ':' and body[i - 1:i] != ':' \
                and re.search(r'\)\s*(noexcept)?\s*$', stmt):
            init_list = True  # a constructor's member initializers follow
        if c == '{':
            j = matching(body, i, '{', '}')
            head = stmt.strip()
            kind = re.match(r'(template\s*<.*>\s*)?(class|struct|union|enum)\b', head)
            is_body = re.search(r'(\)|\})\s*((const|override|final|noexcept|volatile|&|&&|->\s*[\w:<>,\s\*&]+)\s*)*$', head) \
                and (init_list or re.search(r'\)', head))
            if kind:
                if kind.group(2) != 'enum':
                    nested.append((head, body[i + 1:j]))
                stmt, init_list, i = '', False, j + 1
                # a declarator after the body (struct {...} x;) is rare enough to leave out
                k = body.find(';', i)
                i = k + 1 if k >= 0 and body[i:k].strip() == '' else i
                continue
            if is_body and (init_list or not re.search(r'=\s*$', head)):
                t = classify(head)
                if t:
                    counts[t] += 1
                name = forwarded_name(head, body[i + 1:j])
                if name:
                    counts['forwarders'].append(name)
                stmt, init_list, i = '', False, j + 1
                continue
            stmt += body[i:j + 1]  # a brace initializer
            i = j + 1
            continue
        if c == ';':
            t = classify(stmt)
            if t:
                counts[t] += 1
            alias = re.match(r'\s*static\s+constexpr\s+auto\s*&\s*(\w+)\s*=\s*[\w:]+::(\w+)\s*$', stmt)
            if alias and alias.group(1) == alias.group(2):
                counts['forwarders'].append(alias.group(1))
            stmt, init_list, i = '', False, i + 1
            continue
        stmt += c
        i += 1
    return counts, nested


CLASS_RE = re.compile(r'(?<![\w:])(class|struct)\s+(?:alignas\([^)]*\)\s*)?(\w+(?:::\w+)*)(\s+final)?\s*(:[^;{()]*)?\{')


def classes(text, path):
    found = []

    def visit(name, body):
        counts, nested = members(body)
        found.append((name, path, counts['method'], counts['field'], counts['forwarders']))
        for head, inner in nested:
            m = re.search(r'(class|struct|union)\s+(?:alignas\([^)]*\)\s*)?(\w+)', head)
            if m:
                visit(name + '::' + m.group(2), inner)

    pos = 0
    while True:
        m = CLASS_RE.search(text, pos)
        if not m:
            break
        before = text[:m.start()].rstrip()
        if before.endswith('enum'):
            pos = m.end()
            continue
        j = matching(text, m.end() - 1, '{', '}')
        visit(m.group(2), text[m.end():j])
        pos = j + 1
    return found


def out_of_line_forwarders(text):
    # Class::name(...) { return x.name(...); } at namespace level of a source file.
    found = []
    for m in re.finditer(r'(\w+)::(~?\w+)\s*\(', text):
        start = m.end() - 1
        close = matching(text, start, '(', ')')
        rest = text[close + 1:]
        q = re.match(r'(\s*(const|noexcept|override|&|&&))*\s*\{', rest)
        if not q:
            continue
        b = close + 1 + q.end() - 1
        e = matching(text, b, '{', '}')
        if forwarded_name(m.group(2) + '()', text[b + 1:e]):
            found.append((m.group(1), m.group(2)))
    return found


def scan(folders, extra=None):
    rows = []
    for folder in folders:
        for d, dirs, files in os.walk(folder):
            dirs[:] = sorted(x for x in dirs if x not in SKIP_DIRS)
            for f in sorted(files):
                if f.endswith(('.h', '.cc')):
                    p = os.path.join(d, f)
                    text = strip_comments_and_literals(open(p, encoding='utf-8').read())
                    rows += classes(text, p)
                    if extra is not None and f.endswith('.cc'):
                        extra += out_of_line_forwarders(text)
    return rows


def main():
    args = sys.argv[1:]
    over = top = None
    forwarders = args.count('--forwarders') + 2 * args.count('--forwarders-named')
    args = [a for a in args if not a.startswith('--forwarders')]
    if '--over' in args:
        k = args.index('--over')
        over = int(args[k + 1])
        del args[k:k + 2]
    if '--top' in args:
        k = args.index('--top')
        top = int(args[k + 1])
        del args[k:k + 2]
    outside = []
    rows = scan(args or ['native/sonveil'], outside)
    by_name = {}
    for r in rows:
        if r[1].endswith('.h'):
            by_name.setdefault(r[0].split('::')[-1], r)
    for cls, name in outside:
        if cls in by_name:
            by_name[cls][4].append(name)
    rows.sort(key=lambda r: (-(r[2] + r[3]), r[0]))
    if over is not None:
        rows = [r for r in rows if r[2] + r[3] > over]
    if top is not None:
        rows = rows[:top]
    if forwarders:
        public = [r for r in rows if r[1].endswith('.h') and not r[1].endswith('_internal.h')]
        total = sum(len(r[4]) for r in public)
        for name, path, _, _, names in sorted(public, key=lambda r: -len(r[4])):
            if names:
                print(f'{len(names):4d}  {name}  {path}  ' + (' '.join(names) if forwarders > 1 else ''))
        print(f'{total:4d}  same-name forwarders on public headers')
        return 0
    for name, path, methods, fields, _ in rows:
        print(f'{methods + fields:4d} {methods:4d} {fields:3d}  {name}  {path}')
    return 1 if over is not None and rows else 0


if __name__ == '__main__':
    sys.exit(main())
