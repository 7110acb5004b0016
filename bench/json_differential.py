#!/usr/bin/env python3
"""Two builds of the JSON reader on the same texts: every outcome (flag,
status, error text, compact tree; read from a copy, handed over and in
place) must be the same. Run by hand, never in ctest.

    bench/json_differential.py OLD/bench/json_outcomes NEW/bench/json_outcomes \
        [DOCUMENT ...] [--seeds 1-8] [--count 4000]

The texts: random values, the same with tokens deleted, inserted or
replaced, token soup, lists and objects nested around the parser's stack
limit with a wrong token at some depth, objects of many repeated and
unsorted keys, strings of every length up to 40, and each DOCUMENT whole.
"""
import argparse
import random
import subprocess
import sys

SEPARATOR = "\n\x01\x02END\x02\x01\n"
TOKENS = ['{', '}', '[', ']', ',', ':', '"a"', '"b"', '"k"', '1', '-2', 'true', 'FALSE', 'null',
          '1234567890123', '"x\\u00e9"', '"\\q"', 'x', '+', '1.5', '"', '', ' ', '\n', '/', '\x00']


def value(rng, depth):
    r = rng.random()
    if depth > 6 or r < 0.4:
        return rng.choice(['1', '-7', '"s"', '"k"', 'true', 'null', 'false', '"a\\nb"', '""'])
    n = rng.randint(0, 4)
    comma = ',' if n and rng.random() < 0.2 else ''
    if r < 0.7:
        return '[' + ','.join(value(rng, depth + 1) for _ in range(n)) + comma + ']'
    keys = ['a', 'b', 'c', 'k', '10', '2', 'ab', 'a\\u0000']
    return '{' + ','.join('"%s":%s' % (rng.choice(keys), value(rng, depth + 1)) for _ in range(n)) + comma + '}'


def tokens(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == '"':
            j = i + 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif c.isalnum() or c == '-':
            j = i
            while j < len(text) and (text[j].isalnum() or text[j] == '-'):
                j += 1
            out.append(text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return out


def mutated(rng, text):
    t = tokens(text)
    for _ in range(rng.randint(1, 3)):
        op, p = rng.random(), rng.randint(0, len(t))
        if op < 0.33 and t:
            del t[min(p, len(t) - 1)]
        elif op < 0.66:
            t.insert(p, rng.choice(TOKENS))
        elif t:
            t[min(p, len(t) - 1)] = rng.choice(TOKENS)
    return ''.join(t)


def nested(rng):
    shape = rng.choice('loLOm')
    limit = {'l': 96, 'o': 32, 'L': 32, 'O': 19, 'm': 40}[shape]
    depth = rng.randint(max(1, limit - 5), limit + 5)
    wrong = rng.choice([None, None, ':', ',', ']', '}', '1', '"s"', ',,', 'x', '[', '{', '{"k"', '"k":'])
    wrong_at = rng.randint(0, depth)
    opens, closes = [], []
    for i in range(depth):
        pair = {'l': ('[', ']'), 'o': ('{"k":', '}'), 'L': ('[1,', ']'), 'O': ('{"a":1,"k":', ',}')}.get(shape)
        if pair is None:
            pair = ('[', ']') if rng.random() < 0.5 else ('{"k":', '}')
        opens.append(pair[0])
        closes.append(pair[1])
        if wrong is not None and i == wrong_at:
            opens.append(wrong)
    inner = rng.choice(['', '1', '"s"', '[]', '{}', '[1,]', ',', ':', '{"a"'])
    return ''.join(opens) + inner + ''.join(reversed(closes))


def many_keys(rng):
    pool = [str(rng.randint(0, 200)) for _ in range(20)] + [
        'abcdefgh', 'abcdefg', 'abcdefghi', 'abcdefg\\u0000', '', 'a\\u0000', 'a', 'zzzzzzzzzzzz', 'zzzzzzzzzzzy']
    return '{' + ','.join('"%s":%d' % (rng.choice(pool), j) for j in range(rng.randint(2, 80))) + '}'


def texts(seed, count):
    rng = random.Random(seed)
    out = []
    for _ in range(count):
        r = rng.random()
        if r < 0.1:
            out.append(many_keys(rng))
        elif r < 0.3:
            out.append(value(rng, 0))
        elif r < 0.6:
            out.append(mutated(rng, value(rng, 0)))
        elif r < 0.75:
            out.append(''.join(rng.choice(TOKENS) for _ in range(rng.randint(0, 12))))
        else:
            out.append(nested(rng))
    return out


def lengths():
    out = []
    for n in range(41):
        s = ''.join(chr(97 + (i * 7) % 26) for i in range(n))
        out.append('{"%s":"%s","%sq":["%s"],"x%s":1}' % (s, s[::-1], s[::-1], s, s))
    return out


def outcomes(exe, batch):
    data = SEPARATOR.join(batch).encode('latin-1')
    return subprocess.run([exe], input=data, capture_output=True, check=True).stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('old')
    parser.add_argument('new')
    parser.add_argument('--seeds', default='1-8')
    parser.add_argument('--count', type=int, default=4000)
    parser.add_argument('documents', nargs='*')
    opts = parser.parse_args()
    first, last = (int(x) for x in opts.seeds.split('-'))
    batches = [('seed %d' % s, texts(s, opts.count)) for s in range(first, last + 1)]
    batches.append(('lengths', lengths()))
    for path in opts.documents:
        with open(path, encoding='latin-1') as f:
            batches.append((path, [f.read()]))
    failed = False
    for name, batch in batches:
        a, b = outcomes(opts.old, batch), outcomes(opts.new, batch)
        accepted = a.count(b' ok=1 ')
        print('%-24s %6d texts, %6d outcomes accepted: %s' % (name, len(batch), accepted,
                                                             'same' if a == b else 'DIFFERENT'))
        failed |= a != b
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
