"""Card and IBAN numbers for the masking test, made and checked by python-stdnum.

Prints one JSON object: {"cards": [{"text", "luhn"}], "ibans": [text]}.
Cards: 13 to 19 digits, Luhn-valid and not, compact or in groups of four. IBANs:
valid for their country, compact, printed in groups of four, and in lower case.
"""
import json
import random
import re
import sys

from stdnum import iban, luhn

rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 7)


def grouped(number, sep=" "):
    return sep.join(number[i:i + 4] for i in range(0, len(number), 4))


cards = []
for length in range(13, 20):
    for _ in range(6):
        body = str(rng.randint(1, 9)) + "".join(str(rng.randint(0, 9)) for _ in range(length - 2))
        good = body + luhn.calc_check_digit(body)
        bad = body + str((int(luhn.calc_check_digit(body)) + rng.randint(1, 9)) % 10)
        for number in (good, bad):
            assert luhn.is_valid(number) == (number == good)
            text = rng.choice([number, grouped(number), grouped(number, "-")])
            cards.append({"text": text, "luhn": luhn.is_valid(number)})

# BBAN shapes (n digits, a letters, c either) of countries whose IBANs carry no
# national check that a random BBAN would fail.
shapes = {"DE": "18n", "GB": "4a14n", "CH": "5n12c", "AT": "16n", "IE": "4a14n", "NL": "4a10n",
          "SE": "20n", "DK": "14n", "LU": "3n13c", "PL": "24n"}


def random_bban(shape):
    count, kind = int(shape[:-1]), shape[-1]
    alphabet = {"n": "0123456789", "a": "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                "c": "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"}[kind]
    return "".join(rng.choice(alphabet) for _ in range(count))


ibans = []
for country, shape in shapes.items():
    made = 0
    for _ in range(200):
        if made == 3:
            break
        bban = "".join(random_bban(part) for part in re.findall(r"\d+[nac]", shape))
        number = country + iban.calc_check_digits(country + "00" + bban) + bban
        if not iban.is_valid(number):
            continue
        made += 1
        ibans.extend([number, iban.format(number), iban.format(number).lower()])

print(json.dumps({"cards": cards, "ibans": ibans}))
