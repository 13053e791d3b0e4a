#!/usr/bin/env python3
"""Writes the files in data/: one small file per format variant the reader must handle, and one per kind of
damage it must refuse. Run it from anywhere; the files are committed, so this only documents how they were made."""
import datetime
import os
import plistlib
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


def bplist(objects, top=0, ref_size=1, offset_size=1, table_offset=None, count=None, header=b"bplist00"):
    body = bytearray(header)
    offsets = []
    for obj in objects:
        offsets.append(len(body))
        body += obj
    table = len(body)
    for offset in offsets:
        body += offset.to_bytes(offset_size, "big")
    body += struct.pack(">6xBBQQQ", offset_size, ref_size, len(objects) if count is None else count, top,
                        table if table_offset is None else table_offset)
    return bytes(body)


def ascii_string(text):
    assert len(text) < 15
    return bytes([0x50 | len(text)]) + text.encode("ascii")


def write(name, content):
    with open(os.path.join(HERE, name), "wb") as handle:
        handle.write(content)


def main():
    os.makedirs(HERE, exist_ok=True)
    basic = {
        "name": "Vellport",
        "build": 42,
        "negative": -7,
        "ratio": 0.25,
        "enabled": True,
        "disabled": False,
        "released": datetime.datetime(2024, 5, 6, 7, 8, 9),
        "icon": b"\x89PNG\r\n",
        "tags": ["alpha", "beta", "\u00e9t\u00e9 \U0001F680"],
        "window": {"x": 10, "y": 20, "empty": {}},
    }
    write("xml-basic.plist", plistlib.dumps(basic, fmt=plistlib.FMT_XML, sort_keys=False))
    write("binary-basic.bplist", plistlib.dumps(basic, fmt=plistlib.FMT_BINARY, sort_keys=False))
    # Over 255 objects: two-byte references and offsets; counts of 15 and more use an integer length object.
    write("binary-wide-references.bplist", plistlib.dumps(
        {"items": ["entry %03d" % i for i in range(300)], "text": "x" * 40}, fmt=plistlib.FMT_BINARY))
    # Forms plistlib never writes: a 4-byte real, a 16-byte integer and a UTF-16 key.
    write("binary-float32-int128.bplist", bplist([
        bytes([0xD3, 1, 2, 3, 4, 5, 6]),
        ascii_string("single"), ascii_string("wide"),
        bytes([0x62]) + "\u00fc\u00df".encode("utf-16be"),
        bytes([0x22]) + struct.pack(">f", 1.5),
        bytes([0x14]) + (-5).to_bytes(16, "big", signed=True),
        bytes([0x09]),
    ]))
    write("xml-entities-comments.plist", b"""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<!-- settings written by hand -->
<plist version="1.0">
<dict>
  <key>escaped</key>  <string>Tom &amp; Jerry &lt;3 &#x263A; &#13;</string>
  <!-- a comment between entries -->
  <key>cdata</key>
  <string><![CDATA[<not a tag>]]></string>
  <key>hex</key>
  <integer>0x1F</integer>
  <key>data</key>
  <data>
  SGVs
  bG8=
  </data>
  <key>day</key>
  <date>2001-01-02T00:00:00Z</date>
</dict>
</plist>
""")
    write("openstep-basic.plist", b"""// Project-style text property list
{
    name = "Vellport App";
    bare = com.example.vellport-1.0_b$;
    /* block
       comment */
    escapes = "tab\\there \\"quoted\\" \\U00e9 \\101 back\\\\slash";
    unicode = "\xc3\xa9t\xc3\xa9";
    data = <0001 fe FF>;
    list = ( one, "two", ( ), { } , );
    single = 'it is';
}
""")
    # Damaged binary files, one kind of damage each.
    write("bad-binary-cycle.bplist", bplist([bytes([0xA1, 0])]))
    write("bad-binary-reference-out-of-range.bplist", bplist([bytes([0xA1, 7])]))
    write("bad-binary-offset-out-of-range.bplist", bplist([bytes([0xA1, 1]), bytes([0x09])])[:-34]
          + b"\x50" + bplist([bytes([0xA1, 1]), bytes([0x09])])[-33:])
    write("bad-binary-string-too-long.bplist", bplist([bytes([0x5F, 0x10, 0xF0]) + b"short"]))
    write("bad-binary-table-outside.bplist", bplist([bytes([0x09])], table_offset=0xFFFFFFFF))
    write("bad-binary-key-not-string.bplist", bplist([bytes([0xD1, 1, 2]), bytes([0x10, 1]), bytes([0x09])]))
    write("bad-binary-truncated.bplist", plistlib.dumps(basic, fmt=plistlib.FMT_BINARY)[:30])
    write("bad-xml-external-entity.plist", b"""<?xml version="1.0"?>
<!DOCTYPE plist [ <!ENTITY secret SYSTEM "file:///etc/passwd"> ]>
<plist version="1.0"><string>&secret;</string></plist>
""")
    write("bad-xml-entity-expansion.plist", b"""<?xml version="1.0"?>
<!DOCTYPE plist [ <!ENTITY a "aaaaaaaaaa"> <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"> ]>
<plist version="1.0"><string>&b;&b;&b;&b;&b;&b;&b;&b;</string></plist>
""")
    write("bad-xml-unclosed.plist", b"""<?xml version="1.0"?>
<plist version="1.0"><dict><key>a</key><string>b</string>
""")
    write("bad-xml-key-without-value.plist", b"""<plist version="1.0"><dict><key>lonely</key></dict></plist>""")
    write("bad-openstep-unterminated.plist", b"""{ key = "never closed; }""")


if __name__ == "__main__":
    main()
