#!/usr/bin/env python3
"""Writes the console's country table from Debian's ISO 3166-1 data.

The table (resources/country_codes_en.json) is an array of objects with
"id" (numeric code), "alpha2" (lower-case two-letter code) and "name"
(English name), ordered by the ISO short name with accents folded. A name
"X, Y" of the ISO data reads "Y X"; a few names keep the forms the console
has always written to the directory's `co` attribute, so that stored values
still match.

    scripts/gen-country-codes.py [iso_3166-1.json] > resources/country_codes_en.json
"""
import json
import sys
import unicodedata

DEFAULT_SOURCE = "/usr/share/iso-codes/json/iso_3166-1.json"
EXPECTED_ROWS = 249

# Names whose stored form differs from what the rule above gives.
NAMES = {
    "cd": "Democratic Republic of the Congo",
    "gb": "United Kingdom of Great Britain and Northern Ireland",
    "us": "United States of America",
    "va": "Holy See",
    "vg": "Virgin Islands (British)",
    "vi": "Virgin Islands (U.S.)",
}


def folded(text):
    return unicodedata.normalize("NFKD", text).encode("ascii", "ignore").decode().lower()


def readable(alpha2, iso_name):
    if alpha2 in NAMES:
        return NAMES[alpha2]
    head, sep, tail = iso_name.partition(", ")
    return f"{tail} {head}" if sep else iso_name


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    with open(source, encoding="utf-8") as f:
        countries = json.load(f)["3166-1"]
    if len(countries) != EXPECTED_ROWS:
        sys.exit(f"{source}: {len(countries)} countries, {EXPECTED_ROWS} expected")
    countries.sort(key=lambda c: folded(c["name"]))
    rows = []
    for c in countries:
        alpha2 = c["alpha_2"].lower()
        row = {"id": int(c["numeric"]), "alpha2": alpha2, "name": readable(alpha2, c["name"])}
        rows.append(json.dumps(row, ensure_ascii=False))
    sys.stdout.write("[\n" + ",\n".join(rows) + "\n]\n")


if __name__ == "__main__":
    main()
