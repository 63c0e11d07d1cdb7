#!/usr/bin/env python3
# Include structure of native/ (tests, benchmarks and fuzz harnesses left out). Exits 1 when it finds any of:
# - an upward include: a lower layer including a higher one. Layers, lowest first: the shared base
#   (platform, normwright, the package's runtime, text and hub), the task interfaces, the engines,
#   the factories that build engines by name, the programs;
# - an include from one engine into another that ALLOWED below does not list;
# - an include from a shared folder of an engine family (SHARED below) into an engine;
# - a header no library target owns, or an include loop between libraries;
# - a compiled model opened past ModelLoader (the runtime itself aside).
# Usage: scripts/include_layers.py [checkout] [-s: also list every cross-engine include]
import os, re, sys, collections

# Engine pairs whose includes are accepted, each with its reason: the including engine is built
# on the whole other engine (or library). Pieces several engines share live in the families'
# shared folders (SHARED below) instead.
ALLOWED = {
    ('asr/streaming', 'asr/parakeet'): 'reuse: the sliding-window engine runs the offline Parakeet recognizer',
    ('asr/streaming', 'asr/vocabulary'): 'reuse: custom-vocabulary boosting of the Unified and sliding-window engines',
    ('asr/multilingual', 'asr/vocabulary'): 'reuse: custom-vocabulary terms for the decoding bias',
    ('asr/canary', 'asr/vocabulary'): 'reuse: the keyword booster is built on CTC keyword spotting',
    ('tts/moravin', 'tts/styletts2'): 'reuse: the StyleTTS2 phonemizer, text cleaner, downloader and model store',
    ('tts/varnel', 'tts/kokoro'): 'reuse: the Kokoro resource downloader and vocabulary',
}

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
    return owner.get(os.path.dirname(rel))

BASE = ('sonveil/hub', 'sonveil/runtime', 'sonveil/text', 'normwright', 'platform')
INTERFACES = ('sonveil/tts/synthesis', 'sonveil/asr/recognition', 'sonveil/asr/streaming_recognition',
              'sonveil/vad/voice_activity', 'sonveil/diarization/speaker_diarization')
PROGRAMS = ('meet', 'whisper', 'keys', 'calendar', 'procs')
LAYERS = ['base', 'interface', 'engine', 'factory', 'program']
def under(rel, prefixes):
    return any(rel.startswith(p + '/') for p in prefixes)
def layer(rel):
    if under(rel, BASE): return 'base'
    if under(rel, INTERFACES): return 'interface'
    if under(rel, PROGRAMS): return 'program'
    if rel.startswith('sonveil/'):
        return 'factory' if any(p.endswith('_factory') for p in rel.split('/')[:-1]) else 'engine'
    return 'other'
# Folders of the engine families that every engine shares (the text front ends among them); they
# include no engine.
SHARED = {'tts/frontend', 'tts/common', 'asr/common', 'asr/ctc', 'asr/nemotron',
          'diarization/common'}
def family_folder(rel):
    p = rel.split('/')
    return p[1] + '/' + p[2] if p[1] in ('asr', 'tts', 'diarization') and len(p) > 3 else None
def shared_of(rel):
    key = family_folder(rel) if layer(rel) == 'engine' else None
    return key if key in SHARED else None
def engine_of(rel):
    if layer(rel) != 'engine': return None
    p = rel.split('/')
    if p[1] in ('asr', 'tts', 'diarization'):
        key = family_folder(rel)
        return None if key in SHARED else key
    return p[1]  # vad, enhancement, text_normalization: one engine folder each

inc_re = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Compiled models are opened by the runtime (platform/) and, for everything above it, by ModelLoader.
# pelk-whisper's encoder hook is a program of its own beside the package and has no hub.
OPENERS = ('sonveil/hub/model_loader.cc', 'whisper/coreml_encoder/coreml_encoder.cc')
open_re = re.compile(r'\bMLModel::load(?:Package)?\s*\(')
# Model files come from the hub through ModelLoader, where completeness and recovery live; only the
# hub itself calls its transfers. Comments are left out.
fetch_re = re.compile(r'\bModelHub::download\s*\(')
up, orphan_inc, edges = [], [], collections.defaultdict(set)
orphans = set(); sib = []; shared_up = []; direct = []; fetched = []
for d, _, fs in os.walk(nat):
    reld = os.path.relpath(d, nat)
    if {'tests', 'bench', 'fuzz'} & set(reld.split('/')): continue
    for f in fs:
        if not f.endswith(('.h', '.cc')): continue
        rel = os.path.join(reld, f)
        text = open(os.path.join(d, f), errors='replace').read()
        if not reld.startswith('platform') and rel not in OPENERS and open_re.search(text): direct.append(rel)
        if not reld.startswith(os.path.join('sonveil', 'hub')) and fetch_re.search(re.sub(r'//[^\n]*', '', text)):
            fetched.append(rel)
        if f.endswith('.h') and lib_of(rel) is None: orphans.add(rel)
        for inc in inc_re.findall(text):
            if not os.path.exists(os.path.join(nat, inc)): continue
            a, b = lib_of(rel), lib_of(inc)
            la, lb = layer(rel), layer(inc)
            if la in LAYERS and lb in LAYERS and LAYERS.index(la) < LAYERS.index(lb): up.append((rel, inc, la, lb))
            if b is None: orphan_inc.append((rel, inc))
            if a and b and a != b: edges[a].add(b)
            ea, eb = engine_of(rel), engine_of(inc)
            if ea and eb and ea != eb: sib.append((rel, inc, ea, eb))
            sa = shared_of(rel)
            if sa and eb: shared_up.append((rel, inc, sa, eb))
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

refused = [r for r in sib if (r[2], r[3]) not in ALLOWED]
pairs = collections.Counter((r[2], r[3]) for r in sib)
print(f'upward includes ({" < ".join(LAYERS)}): {len(up)}')
for a, b, la, lb in up: print(f'   {a} ({la}) -> {b} ({lb})')
print(f'headers owned by no library target: {len(orphans)}')
for o in sorted(orphans): print('  ', o)
print(f'includes of unowned headers: {len(orphan_inc)}')
for a, b in orphan_inc: print('  ', a, '->', b)
print(f'library include loops: {len(sccs)}')
for s in sccs: print('  ', ' <-> '.join(sorted(s)))
print(f'cross-engine includes: {len(sib)} over {len(pairs)} allowed engine pairs' if not refused else
      f'cross-engine includes: {len(sib)}, of which {len(refused)} between engines the allow-list does not name:')
for r in refused: print('  ', r[2], '->', r[3], ':', r[0], '->', r[1])
if '-s' in sys.argv:
    for (a, b), n in sorted(pairs.items()): print(f'   {a} -> {b}: {n} ({ALLOWED.get((a, b), "NOT ALLOWED")})')
    for r in sib: print('  ', r[2], '->', r[3], ':', r[0], '->', r[1])
print(f'shared -> engine includes: {len(shared_up)}')
for r in shared_up: print('  ', r[2], '->', r[3], ':', r[0], '->', r[1])
for pair in sorted(set(ALLOWED) - set(pairs)):
    print(f'allow-list entry without includes (remove it): {pair[0]} -> {pair[1]}')
print(f'compiled models opened past ModelLoader: {len(direct)}')
for r in sorted(direct): print('  ', r)
print(f'hub downloads past ModelLoader: {len(fetched)}')
for r in sorted(fetched): print('  ', r)
sys.exit(1 if up or orphans or sccs or refused or shared_up or direct or fetched else 0)
