#!/usr/bin/env python3
"""Writes the LuxTTS pronunciation lexicon from Festival's CMU dictionary.

Reads cmudict-0.4.out (one Lisp entry per line: ("word" tag ((syllable phones) stress) ...)),
maps Festival's phones to IPA, marks the first stressed syllable with "ˈ" and later ones with
"ˌ" (directly before the syllable's vowel), keeps one pronunciation per word (the untagged entry,
else the first), adds the apostrophe forms of common contractions and writes
"word TAB pronunciation" lines compressed as raw DEFLATE.

Usage: make_luxtts_lexicon.py CMUDICT OUTPUT
       make_luxtts_lexicon.py CMUDICT --show WORD...   (every entry of the words, for authoring)
"""

import re
import sys
import zlib

PHONES = {
    "aa": "ɑː", "ae": "æ", "ah": "ʌ", "ao": "ɔː", "aw": "aʊ", "ax": "ə", "ay": "aɪ",
    "eh": "ɛ", "er": "ɚ", "ey": "eɪ", "ih": "ɪ", "iy": "iː", "ow": "oʊ", "oy": "ɔɪ",
    "uh": "ʊ", "uw": "uː",
    "b": "b", "ch": "tʃ", "d": "d", "dh": "ð", "f": "f", "g": "ɡ", "hh": "h", "jh": "dʒ",
    "k": "k", "l": "l", "m": "m", "n": "n", "ng": "ŋ", "p": "p", "r": "ɹ", "s": "s",
    "sh": "ʃ", "t": "t", "th": "θ", "v": "v", "w": "w", "y": "j", "z": "z", "zh": "ʒ",
}
VOWELS = {"aa", "ae", "ah", "ao", "aw", "ax", "ay", "eh", "er", "ey", "ih", "iy", "ow", "oy", "uh", "uw"}

# Contractions that the dictionary spells without the apostrophe.
CONTRACTIONS = [
    "aren't", "can't", "couldn't", "doesn't", "don't", "wasn't", "weren't", "won't", "wouldn't",
    "shouldn't", "you're", "you've", "what's",
]

# Common contractions the dictionary lacks, in the same IPA.
EXTRA = {
    "i'm": "ˈaɪm", "i'll": "ˈaɪl", "i've": "ˈaɪv", "i'd": "ˈaɪd",
    "it's": "ˈɪts", "he's": "hˈiːz", "she's": "ʃˈiːz", "that's": "ðˈæts", "there's": "ðˈɛɹz",
    "here's": "hˈiːɹz", "who's": "hˈuːz", "let's": "lˈɛts",
    "we're": "wˈiːɹ", "they're": "ðˈɛɹ", "we've": "wˈiːv", "they've": "ðˈeɪv",
    "you'll": "jˈuːl", "we'll": "wˈiːl", "they'll": "ðˈeɪl", "he'll": "hˈiːl", "she'll": "ʃˈiːl",
    "it'll": "ˈɪtəl", "you'd": "jˈuːd", "he'd": "hˈiːd", "she'd": "ʃˈiːd", "we'd": "wˈiːd",
    "they'd": "ðˈeɪd", "isn't": "ˈɪzənt", "didn't": "dˈɪdənt", "hasn't": "hˈæzənt",
    "haven't": "hˈævənt", "hadn't": "hˈædənt", "mustn't": "mˈʌsənt", "ain't": "ˈeɪnt",
}

ENTRY = re.compile(r'^\("([^"]+)" (\S+) \((.*)\)\)\s*$')
SYLLABLE = re.compile(r"\(\(([^()]*)\) ([01])\)")


def pronounce(syllables):
    out = []
    stressed = False
    for phones, stress in SYLLABLE.findall(syllables):
        mark = ""
        if stress == "1":
            mark = "ˌ" if stressed else "ˈ"
            stressed = True
        for phone in phones.split():
            if phone not in PHONES:
                raise ValueError("unknown phone " + phone)
            if mark and phone in VOWELS:
                out.append(mark)
                mark = ""
            out.append(PHONES[phone])
    return "".join(out)


def read_entries(path):
    """(word, tag, pronunciation) in file order."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines[1:], start=2):
        if not line.strip():
            continue
        m = ENTRY.match(line)
        if not m:
            raise ValueError("line %d: not an entry: %s" % (number, line))
        yield m.group(1), m.group(2), pronounce(m.group(3))


def lexicon(path):
    chosen = {}
    for word, tag, pron in read_entries(path):
        if word not in chosen or (tag == "nil" and chosen[word][0] != "nil"):
            chosen[word] = (tag, pron)
    for contraction in CONTRACTIONS:
        bare = contraction.replace("'", "")
        if bare in chosen and contraction not in chosen:
            chosen[contraction] = chosen[bare]
    for word, pron in EXTRA.items():
        chosen.setdefault(word, ("nil", pron))
    return "".join("%s\t%s\n" % (word, pron) for word, (_, pron) in chosen.items())


def main(argv):
    if len(argv) >= 3 and argv[2] == "--show":
        wanted = set(argv[3:])
        for word, tag, pron in read_entries(argv[1]):
            if word in wanted:
                print(word, tag, pron)
        return 0
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = compressor.compress(lexicon(argv[1]).encode("utf-8")) + compressor.flush()
    with open(argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
