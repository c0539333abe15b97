#!/usr/bin/env python3
"""Derives the checked-in starter sources in data/ from the openly licensed sources (run by hand, not by the build).

    tools/derive_starter_sources.py <folder with sentences_en_zh.tsv and wordlist_en_zh.tsv> <repository data/>
        [--leave-out WORD ...]

Writes data/sentences.tsv (the main library's scenes) and data/mydict.tsv (the word list). Deterministic: the same
inputs give the same files. --leave-out drops headwords from the word list (any letter case); the checked-in
data/mydict.tsv was written with three headwords left out (see data/README.md).
"""
import csv
import re
import sys
from pathlib import Path

MAX_RANK = 4000        # only sentences whose every ranked word is among the 4,000 commonest word families
MAX_WORDS = 14
SCENE_SIZE = 12        # sentences per small scene (8 to 15)
MAX_SMALL_SCENES = 10  # small scenes per topic

# Words we do not want in a learner's daily sentences.
AVOID = {'kill', 'killed', 'kills', 'killing', 'die', 'died', 'dies', 'dead', 'death', 'gun', 'guns', 'suicide',
         'drunk', 'murder', 'murdered', 'shot', 'shoot', 'bomb', 'war', 'hell', 'damn', 'stupid', 'idiot', 'hate',
         'beat', 'sex', 'naked', 'prison', 'blood', 'poison', 'steal', 'stole', 'stolen', 'drug', 'drugs',
         'cigarette', 'cigarettes', 'smoke', 'smoking', 'beer', 'wine', 'whisky', 'divorce', 'divorced', 'fat',
         'ugly', 'crazy', 'weapon', 'police', 'thief', 'knife', 'slap', 'punch', 'revenge'}

TOPICS = [  # file topic -> big scene
    ('food', '饮食'), ('travel', '旅行出行'), ('weather', '天气'), ('family', '家庭'), ('school', '学校'),
    ('work', '工作'), ('shopping', '购物'), ('health', '健康'), ('time', '时间'), ('feelings', '情感'),
    ('hobbies', '爱好'), ('home', '居家'), ('language', '语言学习'),
]
DEFAULT_BIG = '英语九百句'
GREETING = re.compile(r"\b(hello|hi|good (morning|afternoon|evening|night)|how are you|nice to meet|goodbye|"
                      r"bye|see you|welcome|how do you do|how's it going)\b", re.I)
THANKS = re.compile(r"\b(thank|thanks|sorry|excuse me|apologize|pardon)\b", re.I)
# Words of our own lessons that the word list lacks.
EXTRA_WORDS = [('schoolbag', 'n. 书包', 'ˈskuːlbæɡ'), ('meimei', '梅梅（人名）', 'ˈmeɪmeɪ')]
WORD = re.compile(r"[A-Za-z]+(?:'[A-Za-z]+)*")


def read_tsv(path):
    with open(path, encoding='utf-8', newline='') as f:
        return list(csv.DictReader(f, delimiter='\t', quoting=csv.QUOTE_NONE))


def suitable(row):
    words = [w.lower() for w in WORD.findall(row['english'])]
    if row['unknown_words'] not in ('', '0'):
        return False
    if row['max_rank'] and int(row['max_rank']) > MAX_RANK:
        return False
    if int(row['words']) > MAX_WORDS or any(w in AVOID for w in words):
        return False
    if '"' in row['english'] or '“' in row['chinese'] or '\t' in row['english']:
        return False
    return True


def difficulty(row):
    rank = int(row['max_rank']) if row['max_rank'] else 0
    return (int(row['words']) + rank / 1000.0, int(row['id']))


def main():
    source, target = Path(sys.argv[1]), Path(sys.argv[2])
    rest = sys.argv[3:]
    left_out = {w.lower() for w in rest[1:]} if rest[:1] == ['--leave-out'] else set()
    if rest and not left_out:
        sys.exit('usage: derive_starter_sources.py <source folder> <data folder> [--leave-out WORD ...]')
    rows, seen = [], set()
    for row in read_tsv(source / 'sentences_en_zh.tsv'):
        key = row['english'].strip().lower()
        if key in seen or not suitable(row):
            continue
        seen.add(key)
        rows.append(row)

    scenes = []  # (big, small, rows)
    used = set()

    def take(pred, limit):
        picked = [r for r in rows if r['id'] not in used and pred(r)]
        picked.sort(key=difficulty)
        picked = picked[:limit]
        used.update(r['id'] for r in picked)
        return picked

    def add_groups(big, picked, first_name=None):
        picked.sort(key=difficulty)
        for i in range(0, len(picked) - len(picked) % SCENE_SIZE if len(picked) >= SCENE_SIZE else len(picked),
                       SCENE_SIZE):
            group = picked[i:i + SCENE_SIZE]
            if len(group) < 8:
                break
            scenes.append((big, f'第{len(scenes_of(big)) + 1}组', group))

    def scenes_of(big):
        return [s for s in scenes if s[0] == big]

    scenes.append((DEFAULT_BIG, '问候语', take(lambda r: GREETING.search(r['english']) and int(r['words']) <= 6, 15)))
    scenes.append((DEFAULT_BIG, '感谢与道歉', take(lambda r: THANKS.search(r['english']) and int(r['words']) <= 7, 15)))
    for n in range(1, 9):
        scenes.append((DEFAULT_BIG, f'日常用语{n}', take(lambda r: not r['topics'] and int(r['words']) <= 6 + n // 2,
                                                     SCENE_SIZE)))
    for topic, big in TOPICS:
        picked = take(lambda r, t=topic: r['topics'].split(',')[0] == t, SCENE_SIZE * MAX_SMALL_SCENES)
        add_groups(big, picked)

    out = target / 'sentences.tsv'
    shipped_words = set()
    with open(out, 'w', encoding='utf-8', newline='') as f:
        f.write('big_scene\tsmall_scene\torder_no\tenglish\tchinese\ten_id\ten_author\tzh_id\tzh_author\n')
        for big, small, group in scenes:
            for order, r in enumerate(group, 1):
                f.write('\t'.join([big, small, str(order), r['english'], r['chinese'], r['en_id'], r['en_author'],
                                   r['zh_id'], r['zh_author']]) + '\n')
                shipped_words.update(w.lower() for w in WORD.findall(r['english']))

    lessons = (target / 'lessons.txt').read_text(encoding='utf-8')
    for line in lessons.splitlines():
        if not line.startswith('#'):
            shipped_words.update(w.lower() for w in WORD.findall(line))
    for name in ('mytext_sentences.tsv', 'mytext_article.txt'):
        shipped_words.update(w.lower() for w in WORD.findall((target / name).read_text(encoding='utf-8')))

    # The dictionary holds every word of the word list (the reader and the dictionary window look up any text the
    # learner opens), in the list's order, one entry per lower-case spelling.
    words = read_tsv(source / 'wordlist_en_zh.tsv')
    kept, keys = [], set()
    for w in words:
        key = w['word'].lower()
        if key in keys or key in left_out:
            continue
        keys.add(key)
        kept.append(w)
    for word, chinese, ipa in EXTRA_WORDS:
        if word not in keys:
            keys.add(word)
            kept.append({'word': word, 'chinese': chinese, 'ipa': ipa, 'ipa_uk': ''})
    # Possessives and other forms the list lacks are looked up by their stem; report what stays uncovered.
    missing = sorted(w for w in shipped_words if w not in keys and not (w.endswith("'s") and w[:-2] in keys))
    with open(target / 'mydict.tsv', 'w', encoding='utf-8', newline='') as f:
        f.write('english\tchinese\tipa\n')
        for w in kept:
            f.write('\t'.join([w['word'].lower(), w['chinese'], w['ipa'] or w['ipa_uk']]) + '\n')
    print(f'{sum(len(s[2]) for s in scenes)} sentences in {len(scenes)} small scenes of '
          f'{len({s[0] for s in scenes})} big scenes; {len(kept)} words; not in the word list: {missing}')


if __name__ == '__main__':
    main()
