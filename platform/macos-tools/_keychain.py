"""The stand-in keychain's code-signing identities, shared by `security` and `codesign`.

They live in $VELLPORT_TOOLS_STATE/security/identities.json, a list of {"hash", "name"}; a test may write
that file itself. Until something writes it the keychain holds DEFAULT_IDENTITIES.
"""

import hashlib
import os
import re

import _toolkit

DEFAULT_IDENTITIES = [
    {"hash": "3F1C2A7E9B4D6F8012A3C5E7B9D1F3A5C7E9B1D3",
     "name": "Developer ID Application: Vellport Test Team (VPTEST1234)"},
    {"hash": "8A2B4C6D8E0F1A3B5C7D9E1F2A4B6C8D0E2F4A6B",
     "name": "Apple Development: tester@example.com (VPDEV56789)"},
]


def identities_path():
    return _toolkit.state_path("security", "identities.json")


def identities():
    if not os.path.exists(identities_path()):
        return [dict(i) for i in DEFAULT_IDENTITIES]
    return _toolkit.read_json(identities_path(), [])


def save(values):
    _toolkit.write_json(identities_path(), values)


def new_hash(name):
    return hashlib.sha1(name.encode("utf-8")).hexdigest().upper()


def team_of(name):
    match = re.search(r"\(([A-Z0-9]{10})\)", name)
    return match.group(1) if match else None


def resolve(spec):
    """The identity `--sign spec` names: ("-", None) for ad hoc, the record, or an error message."""
    if spec == "-":
        return {"hash": None, "name": "-"}, None
    known = identities()
    if re.fullmatch(r"[0-9A-Fa-f]{40}", spec):
        for identity in known:
            if identity["hash"].upper() == spec.upper():
                return identity, None
        return None, "%s: no identity found" % spec
    matches = [i for i in known if spec in i["name"]]
    if not matches:
        return None, "%s: no identity found" % spec
    if len({i["name"] for i in matches}) > 1:
        return None, '%s: ambiguous (matches "%s" and "%s" in login.keychain-db)' % (
            spec, matches[0]["name"], matches[1]["name"])
    return matches[0], None
