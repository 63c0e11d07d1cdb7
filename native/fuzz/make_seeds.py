#!/usr/bin/env python3
"""Writes the seed inputs of the file-reader harnesses into corpus/<name>/ (run from anywhere).

Each seed is a small, valid instance of its format in the harness's input layout: a selector
byte where the harness has one, files as 2-byte little-endian length-prefixed pieces, then the
rest. The MeCab seed needs mecab-dict-index (Debian mecab-utils) and is skipped without it."""
import gzip
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

here = os.path.dirname(os.path.abspath(__file__))
native = os.path.dirname(here)


def piece(data):
    if isinstance(data, str):
        data = data.encode()
    assert len(data) < 65536
    return struct.pack("<H", len(data)) + data


def put(name, seed, data):
    folder = os.path.join(here, "corpus", name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, seed), "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def varint(n):
    out = b""
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out += bytes([b | 0x80])
        else:
            return out + bytes([b])


def field(number, payload):
    return varint(number << 3 | 2) + varint(len(payload)) + payload


def spm(pieces):
    out = b""
    for text, score in pieces:
        out += field(1, field(1, text.encode()) + varint(2 << 3 | 5) + struct.pack("<f", score))
    return out


# SentencePiece: model piece, then text.
words = [("\u2581", -2.0), ("\u2581hello", -3.0), ("\u2581world", -3.5), ("h", -5), ("e", -5), ("l", -5), ("o", -5),
         ("w", -5), ("r", -5), ("d", -5), ("\u2581\u306b", -4), ("\u3093", -6), ("\u00e9", -6)]
byte_pieces = [("<0x%02X>" % b, -9.0) for b in range(256)]
put("sentence_piece", "words", piece(spm(words)) + "hello world, h\u00e9llo".encode())
put("sentence_piece", "byte-fallback", piece(spm(words[:3] + byte_pieces[0x40:0x80])) + "hello @A \u306b\u3093".encode())

# BPE: selector (0 multilingual, 1 Nano, 2 NeuTTS), files, text.
vocab = {"[UNK]": 1, "h": 2, "e": 3, "l": 4, "o": 5, "he": 6, "ll": 7, "hell": 8, "hello": 9, " ": 10, "w": 11,
         "r": 12, "d": 13}
merges = ["h e", "l l", "he ll", "hell o"]
multi = {"model": {"vocab": vocab, "merges": merges}, "added_tokens": [{"id": 20, "content": "[START]"},
                                                                       {"id": 21, "content": "[en]"}]}
put("bpe", "multilingual", b"\x00" + piece(json.dumps(multi)) + piece("en") + b"[START]hello world hello")
gpt = {"h": 0, "e": 1, "l": 2, "o": 3, "\u0120": 4, "he": 5, "ll": 6, "hell": 7, "hello": 8, "\u0120w": 9, "w": 10}
put("bpe", "nano", b"\x01" + piece(json.dumps(gpt)) + piece("#version: 0.2\nh e\nl l\nhe ll\nhell o\n\u0120 w\n")
    + piece(json.dumps({"<|speech|>": 11})) + b"hello world<|speech|> it's 42")
neu = {"model": {"vocab": gpt, "merges": ["h e", "l l", "he ll", "hell o", "\u0120 w"]},
       "added_tokens": [{"id": 11, "content": "<|SPEECH|>"}]}
put("bpe", "neutts", b"\x02" + piece(json.dumps(neu)) + b"hello world <|SPEECH|> Hello")

# SSML.
put("ssml", "phoneme", 'Say <phoneme alphabet="ipa" ph="t\u0259\u02c8me\u026ato\u028a">tomato</phoneme> twice.')
put("ssml", "sub-say-as", 'The <sub alias="World Wide Web">WWW</sub> on <say-as interpret-as="date" format="mdy">'
    '12/25/2024</say-as>, <say-as interpret-as="characters">abc</say-as> <say-as interpret-as="cardinal">42'
    '</say-as> & <break time="1s"/> <unknown x="1">text</unknown>')

# safetensors: bit 0 picks the reader; header piece then tensor bytes.
header = json.dumps({"__metadata__": {"format": "pt"}, "w": {"dtype": "F32", "shape": [1, 2], "data_offsets": [0, 8]},
                     "h": {"dtype": "F16", "shape": [2], "data_offsets": [8, 12]},
                     "i": {"dtype": "I32", "shape": [1], "data_offsets": [12, 16]}})
tensors = struct.pack("<2f", 0.5, -1.0) + struct.pack("<2e", 0.25, 2.0) + struct.pack("<i", 7)
put("safetensors", "chatterbox", b"\x00" + piece(header) + tensors)
put("safetensors", "pocket", b"\x01" + piece(header) + tensors)
raw = json.dumps({"t": {"dtype": "F32", "shape": [1], "data_offsets": [0, 4]}}).encode()
put("safetensors", "raw-length", b"\x03" + struct.pack("<Q", len(raw)) + raw + struct.pack("<f", 1.5))

# Voice packs: 1 Kokoro binary tiled to size, 2 Kokoro JSON, 3 PocketTTS voice.
put("voice_pack", "kokoro-tiled", b"\x01" + struct.pack("<4f", 0.1, -0.2, 0.3, 0.0))
put("voice_pack", "kokoro-json", b"\x02" + json.dumps({"1": [0.5] * 4, "2": [0.25] * 4}).encode())
voice = json.dumps({"transformer.layers.0.self_attn/cache": {"dtype": "F32", "shape": [2, 1, 0, 16, 64],
                                                             "data_offsets": [0, 0]},
                    "transformer.layers.0.self_attn/offset": {"dtype": "I64", "shape": [1], "data_offsets": [0, 8]}})
put("voice_pack", "pocket", b"\x03" + piece(voice) + struct.pack("<q", 0))

# Lexicons: LuxTTS (bit 1: the harness compresses) and the English lexicon cache (bit 0).
with open(os.path.join(native, "sonveil/tts/luxtts/resources/luxtts_en_us_g2p_aux.json"), "rb") as f:
    aux = f.read()
tsv = ("hello\th\u0259l\u02c8o\u028a\th\u0259l\u02c8o\u028a\t\t\t\t\t\n"
       "the\t\u00f0\u0259\t\t\u00f0\u0259\t\u00f0i\t\t\t\n"
       "read\t\u0279\u02c8i\u02d0d\t\t\t\t\t\t\u0279\u02c8\u025bd\n"
       "world\tw\u02c8\u025c\u02d0ld\n")
words = "hello\nthe\nRead\nworld's\nzyx\nhello-world\nABC\n"
put("lexicon", "luxtts", b"\x02" + piece(tsv) + piece(aux) + words.encode())
deflated = zlib.compressobj(9, zlib.DEFLATED, -15)
put("lexicon", "luxtts-deflated", b"\x00" + piece(deflated.compress(tsv.encode()) + deflated.flush()) + piece(aux)
    + words.encode())
cache = {"lower": {"hello": ["h", "\u0259", "l", "o\u028a"], "cat": ["k", "\u00e6", "t"]},
         "caseSensitive": {"Hello": ["h", "\u0259"]}}
put("lexicon", "english-cache", b"\x01" + piece(json.dumps(cache)) + "h \u0259 l o\u028a k \u00e6 t".encode())

# Mandarin: 0 polyphones, 1 Jieba HMM tables, 2 pinyin dictionary, 3 custom lexicon.
put("mandarin", "polyphones", b"\x00" + "# comment\n\u884c\t\u3112\u3127\u3125\u02ca\n\u884c  \u310f\u3124\u02ca\n"
    "\u4e86\t\u310c\u3127\u3120\u02c7\r\n\u4e86\t\u310c\u311c\u02d9\n".encode())
start = struct.pack("<4f", -0.26, -3.14e38, -3.14e38, -1.46)
trans = struct.pack("<16f", *([-3.14e38, -0.51, -0.91, -3.14e38] * 2 + [-0.59, -3.14e38, -3.14e38, -0.8] * 2))
emit = b"".join(struct.pack("<I4f", ord(c), -8.0, -9.0, -8.5, -7.0) for c in "\u4eca\u5929\u5929\u6c14")
put("mandarin", "jieba", b"\x01" + piece(start) + piece(trans) + piece(emit) + "\u4eca\u5929\u5929\u6c14\u5f88\u597d".encode())


def reading(text):
    b = text.encode()
    return bytes([len(b)]) + b


singles = struct.pack("<I", ord("\u884c")) + bytes([2]) + reading("x\u00edng") + reading("h\u00e1ng")
phrase = "\u94f6\u884c".encode()
phrases = struct.pack("<H", len(phrase)) + phrase + bytes([2]) + reading("y\u00edn") + reading("h\u00e1ng")
put("mandarin", "pinyin", b"\x02" + piece(singles) + phrases)
put("mandarin", "custom-lexicon", b"\x03" + "# user words\n\u94f6\u884c yin2 hang2\r\n\u4e86\u89e3 @\u310c\u3127\u31203 jie3\n".encode())

# Speaker file and LS-EEND configuration.
put("speaker_metadata", "neutts-speaker", b"\x00" + json.dumps({"codes": [0, 17, 65535], "text": "Hello \u2019there\u2019"}).encode())
lseend = {"chunk_size": 8, "frame_duration_seconds": 0.1, "max_speakers": 4, "sample_rate": 8000, "max_nspks": 4,
          "hop_length": 80, "win_length": 200, "n_mels": 23, "context_size": 7, "subsampling": 10, "conv_delay": 4,
          "n_units": 256, "n_heads": 4, "enc_n_layers": 4, "dec_n_layers": 2, "conv_kernel_size": 15}
put("speaker_metadata", "lseend", b"\x01" + json.dumps(lseend).encode())

# Vocabulary: 0 JSON or line format, 1 line format, 2 ARPA.
put("vocabulary", "json", b"\x00" + json.dumps({"alpha": 0.6, "minTermLength": 2, "terms": [
    {"text": "Kubernetes", "aliases": ["kube", "k8s"], "weight": 2.5}, {"text": "Postgre\u200bSQL"}, {"text": "NVIDIA"}]}).encode())
put("vocabulary", "lines", b"\x01" + "# terms\nKubernetes: kube, k8s\n\nPostgreSQL\r\nCaf\u00e9 Ol\u00e9\n".encode())
put("vocabulary", "arpa", b"\x02" + b"\\data\\\nngram 1=4\nngram 2=2\n\n\\1-grams:\n-1.0\t<s>\t-0.5\n-0.7\thello\t-0.3\n"
    b"-0.9\tworld\n-1.2\t</s>\n\n\\2-grams:\n-0.2\t<s> hello\n-0.4\thello world\n\n\\end\\\n")

# Normalization: 0 en, 1 zh, 2 ja, 3 fr, 4 es, 5 de, 6 hi (grammar), 7 running text.
for name, selector, text in [("en", 0, "I paid $12.50 on Jan. 5, 2024 at 3:30pm for 2kg (10%)."),
                             ("zh", 1, "\u4eca\u5929\u662f2024\u5e741\u67085\u65e5\uff0c\u6e29\u5ea6-3.5\u00b0C"),
                             ("ja", 2, "2024\u5e741\u67085\u65e5\u306b3\u500b\u8cb7\u3063\u305f"),
                             ("fr", 3, "Le 14 juillet 1789, 3,5 km et 25 \u20ac"),
                             ("es", 4, "El 1.\u00ba de mayo, 12,5 % y 300 km/h"),
                             ("de", 5, "Am 3. Oktober 1990 um 14:30 Uhr, 2,5 kg"),
                             ("hi", 6, "\u0967\u0968 \u0930\u0941\u092a\u092f\u0947 and 45 km"),
                             ("sentence", 7, "we met at twenty five past three and paid one hundred dollars")]:
    put("normalization", name, bytes([selector]) + text.encode())

# Grammar files: 0 gzip archive, 1 the transducer's binary ("vector" with "standard" arcs), 2 a
# search block. The transducer reads "ab" and writes "x"; a search block is taken from a build's
# generated grammars when there is one.
def vector_fst(start, states):
    out = struct.pack("<i", 2125659606) + struct.pack("<i", 6) + b"vector" + struct.pack("<i", 8) + b"standard"
    out += struct.pack("<iiQqqq", 2, 0, 0, start, len(states), sum(len(arcs) for _, arcs in states))
    for final, arcs in states:
        out += struct.pack("<fq", final, len(arcs))
        for ilabel, olabel, weight, nextstate in arcs:
            out += struct.pack("<iifi", ilabel, olabel, weight, nextstate)
    return out


ab_to_x = vector_fst(0, [(float("inf"), [(ord("a"), ord("x"), 0.0, 1)]),
                         (float("inf"), [(ord("b"), 0, 0.5, 2)]), (0.0, [])])
put("grammar_archive", "ab-to-x.gz", b"\x00" + gzip.compress(ab_to_x, mtime=0))
put("grammar_archive", "ab-to-x", b"\x01" + ab_to_x)
block = next((p for p in (os.path.join(native, "..", "build", b, "native/normwright/grammar/compiler/generated",
                                       "hi_postprocess.fst.search") for b in ("release", "asan")) if os.path.exists(p)), None)
if block:
    put("grammar_archive", "hi-postprocess.search", b"\x02" + open(block, "rb").read())
else:
    print("no built grammars: the search block seed not written", file=sys.stderr)

# MeCab: the test dictionary compiled from its sources, char.bin and matrix.bin in the compact
# form the harness expands (category names, then the records of the first 256 characters).
index = next((p for p in ("/usr/lib/mecab/mecab-dict-index", "/usr/libexec/mecab/mecab-dict-index") if os.path.exists(p)), None)
if index:
    with tempfile.TemporaryDirectory() as out:
        source = os.path.join(native, "sonveil/tts/frontend/japanese/mecab/tests/fixture")
        subprocess.run([index, "-d", source, "-o", out, "-f", "utf-8", "-t", "utf-8"], check=True, stdout=subprocess.DEVNULL)
        files = {n: open(os.path.join(out, n), "rb").read() for n in ("sys.dic", "unk.dic", "char.bin", "matrix.bin")}
    char = files["char.bin"]
    count = struct.unpack("<I", char[:4])[0]
    compact_char = char[:4 + 32 * count + 4 * 256]
    put("mecab", "fixture", b"\x00" + piece(files["sys.dic"]) + piece(files["unk.dic"]) + piece(compact_char)
        + piece(files["matrix.bin"]) + "\u4eca\u65e5\u306f\u3044\u3044\u5929\u6c17\u3067\u3059\u3002abc 123".encode())
else:
    print("mecab-dict-index not found: MeCab seed not written", file=sys.stderr)
