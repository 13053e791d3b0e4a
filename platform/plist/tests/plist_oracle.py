#!/usr/bin/env python3
"""Python's plistlib as an independent check of our reader and writer.

  read <file>      print the file's value in the tagged JSON form the tests compare
  write <dir>      write each sample as <name>.xml, <name>.bplist and <name>.json (its tagged form)
"""
import base64
import datetime
import json
import plistlib
import struct
import sys

EPOCH_2001 = datetime.datetime(2001, 1, 1)


def tagged(value):
    if isinstance(value, bool):
        return ["bool", value]
    if isinstance(value, int):
        return ["int", str(value)]
    if isinstance(value, float):
        return ["real", struct.pack(">d", value).hex()]
    if isinstance(value, datetime.datetime):
        return ["date", struct.pack(">d", (value - EPOCH_2001).total_seconds()).hex()]
    if isinstance(value, bytes):
        return ["data", base64.b64encode(value).decode("ascii")]
    if isinstance(value, str):
        return ["string", value]
    if isinstance(value, list):
        return ["array", [tagged(item) for item in value]]
    if isinstance(value, dict):
        return ["dict", [[key, tagged(item)] for key, item in value.items()]]
    raise TypeError(type(value))


def samples():
    # No reals or data in "plain": its XML must match ours byte for byte.
    plain = {
        "CFBundleShortVersionString": "1.2.3",
        "CFBundleVersion": "42",
        "escaped": "a < b & c > d \"quoted\" 'single'",
        "unicode": "Gr\u00fc\u00dfe \u65e5\u672c \U0001F600",
        "numbers": [0, 1, -1, 255, 256, 65535, 65536, 2**32, -2**63, 2**63 - 1],
        "flags": {"on": True, "off": False},
        "when": datetime.datetime(2024, 3, 1, 12, 30, 45),
        "before2001": datetime.datetime(1999, 12, 31, 23, 59, 59),
        "empty": {"array": [], "dict": {}, "string": ""},
        "nested": [[["deep"]], {"inner": {"list": [1, "two"]}}],
        "a string longer than fourteen characters": "also longer than fourteen",
    }
    mixed = dict(plain)
    mixed.update({
        "reals": [1.5, -0.0, 1e300, 5e-324, float("nan"), float("inf"), float("-inf"), 0.1],
        "data": bytes(range(256)),
        "emptyData": b"",
        "nestedData": [{"blob": b"\x00\x01\x02" * 40}],
    })
    wide = {
        "strings": ["item %d" % i for i in range(300)],
        "large": bytes(i % 251 for i in range(70000)),
    }
    return {"plain": plain, "mixed": mixed, "wide": wide}


def main():
    if sys.argv[1] == "read":
        with open(sys.argv[2], "rb") as handle:
            value = plistlib.load(handle)
        json.dump(tagged(value), sys.stdout)
    elif sys.argv[1] == "write":
        folder = sys.argv[2]
        for name, value in samples().items():
            for suffix, fmt in ((".xml", plistlib.FMT_XML), (".bplist", plistlib.FMT_BINARY)):
                with open(f"{folder}/{name}{suffix}", "wb") as handle:
                    plistlib.dump(value, handle, fmt=fmt, sort_keys=False)
            with open(f"{folder}/{name}.json", "w") as handle:
                json.dump(tagged(value), handle)
    else:
        sys.exit("unknown mode")


if __name__ == "__main__":
    main()
