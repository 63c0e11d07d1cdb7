#!/usr/bin/env python3
# Include structure of native/: includes from the lower layers (hub, runtime, text, normwright,
# platform) into an engine, headers no library target owns, and include loops between
# libraries, and compiled models opened past ModelLoader. Test, bench and fuzz folders are left
# out. Exits 1 when any of these is found.
# Usage: scripts/include_layers.py [checkout] [-s: also list includes from one engine into another]
import os, re, sys, collections
args = [a for a in sys.argv[1:] if not a.startswith('-')]
root = args[0] if args else '.'
nat = os.path.join(root, 'native')
owner = {}   # dir (rel to native) -> target
for d, _, fs in os.walk(nat):
    if 'CMakeLists.txt' in fs:
        txt = open(os.path.join(d, 'CMakeLists.txt')).read()
        m = re.search(r'(?:orvik_library|add_library|add_executable)\((\w+)', txt)
        if m: owner[os.path.relpath(d, nat)] = m.group(1)
def lib_of(rel):
    d = os.path.dirname(rel)
    return owner.get(d)
LOW = ('sonveil/hub', 'sonveil/runtime', 'sonveil/text', 'normwright', 'platform')
ENG = ('sonveil/asr', 'sonveil/tts', 'sonveil/diarization', 'sonveil/enhancement', 'sonveil/vad')
def layer(rel):
    for p in LOW:
        if rel.startswith(p + '/'): return 'low'
    for p in ENG:
        if rel.startswith(p + '/'): return 'engine'
    return 'other'
def engine_of(rel):
    p = rel.split('/')
    if len(p) >= 4 and p[0] == 'sonveil' and p[1] in ('tts', 'asr'):
        q = p[2:-1]
        if not q: return None
        # Shared by the engines, or (the synthesis interface and its factory) above them all.
        if q[0] in ('frontend', 'common', 'synthesis', 'synthesis_factory'): return None
        return p[1] + '/' + q[0]
    return None
inc_re = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
up, orphan_inc, edges = [], [], collections.defaultdict(set)
orphans = set(); sib = []
for d, _, fs in os.walk(nat):
    reld = os.path.relpath(d, nat)
    if '/tests' in '/' + reld + '/' or reld.endswith('tests') or '/fuzz' in '/' + reld: continue
    for f in fs:
        if not f.endswith(('.h', '.cc')): continue
        rel = os.path.join(reld, f)
        if f.endswith('.h') and lib_of(rel) is None: orphans.add(rel)
        for inc in inc_re.findall(open(os.path.join(d, f), errors='replace').read()):
            if not os.path.exists(os.path.join(nat, inc)): continue
            a, b = lib_of(rel), lib_of(inc)
            if layer(rel) == 'low' and layer(inc) == 'engine': up.append((rel, inc))
            if b is None: orphan_inc.append((rel, inc))
            if a and b and a != b: edges[a].add(b)
            # sibling engine reach: different engine folders under tts/asr
            ea, eb = engine_of(rel), engine_of(inc)
            if ea and eb and ea != eb and not rel.split('/')[-2] in ('tests', 'bench'):
                sib.append((rel, inc, ea, eb))
# library loops via Tarjan
idx, low, st, on, sccs, c = {}, {}, [], set(), [], [0]
sys.setrecursionlimit(10000)
def sc(v):
    idx[v] = low[v] = c[0]; c[0] += 1; st.append(v); on.add(v)
    for w in edges.get(v, ()):
        if w not in idx: sc(w); low[v] = min(low[v], low[w])
        elif w in on: low[v] = min(low[v], idx[w])
    if low[v] == idx[v]:
        comp = []
        while True:
            w = st.pop(); on.discard(w); comp.append(w)
            if w == v: break
        if len(comp) > 1: sccs.append(comp)
for v in list(edges):
    if v not in idx: sc(v)
print(f'upward includes (hub/runtime/text/normwright/platform -> engine): {len(up)}')
for a, b in up: print('  ', a, '->', b)
print(f'headers owned by no library target: {len(orphans)}')
for o in sorted(orphans): print('  ', o)
print(f'includes of unowned headers: {len(orphan_inc)}')
for a, b in orphan_inc: print('  ', a, '->', b)
print(f'library include loops: {len(sccs)}')
for s in sccs: print('  ', ' <-> '.join(sorted(s)))
if '-s' in sys.argv:
    print('cross-engine includes:')
    for r in sib: print('  ', r[2], '->', r[3], ':', r[0], '->', r[1])
print(f'cross-engine includes (one tts/asr engine into another): {len(sib)}')
# Compiled models are opened by the runtime (platform/) and, for everything above it, by ModelLoader.
# pelk-whisper's encoder hook is a program of its own beside the package and has no hub.
OPENERS = ('sonveil/hub/model_loader.cc', 'whisper/coreml_encoder/coreml_encoder.cc')
open_re = re.compile(r'\bMLModel::load(?:Package)?\s*\(')
direct = []
for d, _, fs in os.walk(nat):
    reld = os.path.relpath(d, nat)
    parts = reld.split(os.sep)
    if reld.startswith('platform') or {'tests', 'bench', 'fuzz'} & set(parts): continue
    for f in fs:
        rel = os.path.join(reld, f)
        if f.endswith(('.h', '.cc')) and rel not in OPENERS and open_re.search(open(os.path.join(d, f), errors='replace').read()):
            direct.append(rel)
print(f'compiled models opened past ModelLoader: {len(direct)}')
for r in sorted(direct): print('  ', r)
sys.exit(1 if up or orphans or sccs or direct else 0)
