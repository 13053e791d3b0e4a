"""Signatures of the stand-in `codesign`, shared with the `xcodebuild` stand-in (which signs what it builds).

A signed folder (an .app, .framework version, .xpc) carries its signature like the real tool does, in
_CodeSignature/CodeResources inside it, here as JSON with the sealed hash of every file below it, so a copy of
the bundle stays signed and any later change breaks the seal. A signed file (an executable, a library, a disk
image) is recorded by the SHA-256 of its content in $VELLPORT_TOOLS_STATE/codesign/signatures.json, so that a
copy is signed too and a changed file is not.
"""

import datetime
import fcntl
import hashlib
import json
import os
import plistlib

import _keychain
import _macho
import _toolkit

BUNDLE_EXTENSIONS = (".app", ".framework", ".xpc", ".appex", ".bundle", ".plugin")


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as handle:
        for block in iter(lambda: handle.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


def _registry_path():
    return _toolkit.state_path("codesign", "signatures.json")


def _update_registry(key, value):
    path = _registry_path()
    with open(path + ".lock", "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        registry = _toolkit.read_json(path, {})
        registry[key] = value
        _toolkit.write_json(path, registry)


def _registry():
    return _toolkit.read_json(_registry_path(), {})


def signature_root(path):
    """The folder whose _CodeSignature holds a bundle's signature (a framework signs its current version)."""
    current = os.path.join(path, "Versions", "Current")
    if path.endswith(".framework") and os.path.isdir(current):
        return os.path.realpath(current)
    contents = os.path.join(path, "Contents")
    return contents if os.path.isdir(contents) else path


def _marker(path):
    return os.path.join(signature_root(path), "_CodeSignature", "CodeResources")


def _sealed_files(path):
    root = signature_root(path)
    own = os.path.realpath(os.path.join(root, "_CodeSignature"))
    sealed = {}
    for folder, dirs, files in os.walk(path):
        if os.path.realpath(folder) == own:
            dirs[:] = []
            continue
        for name in files:
            full = os.path.join(folder, name)
            if os.path.islink(full) or not os.path.isfile(full):
                continue
            sealed[os.path.relpath(full, path)] = sha256(full)
    return sealed


def info_plist(path):
    for candidate in (os.path.join(signature_root(path), "Info.plist"),
                      os.path.join(signature_root(path), "Resources", "Info.plist")):
        try:
            with open(candidate, "rb") as handle:
                value = plistlib.load(handle)
            if isinstance(value, dict):
                return value
        except (OSError, ValueError, plistlib.InvalidFileException):
            continue
    return {}


def main_executable(path):
    if not os.path.isdir(path):
        return path
    name = info_plist(path).get("CFBundleExecutable")
    if not name:
        # A framework without an Info.plist still has its binary named after it.
        real = os.path.realpath(path)
        holder = os.path.dirname(os.path.dirname(real)) if os.path.basename(os.path.dirname(real)) == "Versions" else real
        name = os.path.splitext(os.path.basename(holder))[0]
    for candidate in (os.path.join(signature_root(path), "MacOS", name), os.path.join(signature_root(path), name)):
        if os.path.isfile(candidate):
            return candidate
    return None


def _nested_code(path):
    """Code inside a bundle that must carry its own signature before the bundle is sealed."""
    main = main_executable(path)
    main = os.path.realpath(main) if main else None
    root = os.path.realpath(signature_root(path))
    own = os.path.join(root, "_CodeSignature")
    found = []
    for folder, dirs, files in os.walk(path):
        for name in list(dirs):
            full = os.path.join(folder, name)
            real = os.path.realpath(full)
            if os.path.islink(full) or real == root or real == own:
                continue
            if name.endswith(BUNDLE_EXTENSIONS):
                found.append(full)
                dirs.remove(name)  # its own seal covers what is inside
            elif os.path.basename(folder) == "Versions" and name != "Current":
                found.append(full)
        for name in files:
            full = os.path.join(folder, name)
            if os.path.islink(full) or os.path.realpath(full) == main:
                continue
            if _macho.is_macho(full) or name.endswith((".dylib", ".so")):
                found.append(full)
    return found


def signature_of(path):
    """The recorded signature of a path, or None when it has none (or no valid one)."""
    if os.path.isdir(path):
        try:
            with open(_marker(path), encoding="utf-8") as handle:
                return json.load(handle)
        except (OSError, ValueError):
            return None
    try:
        return _registry().get(sha256(path))
    except OSError:
        return None


def seal_problem(path):
    """Why a signed folder's seal no longer holds, or None."""
    signature = signature_of(path)
    if signature is None or not os.path.isdir(path):
        return None
    sealed = signature.get("sealed", {})
    now = _sealed_files(path)
    for name, digest in sealed.items():
        if now.get(name) != digest:
            return "a sealed resource is missing or invalid\nfile modified: %s" % os.path.join(path, name)
    for name in now:
        if name not in sealed:
            return "a sealed resource is missing or invalid\nfile added: %s" % os.path.join(path, name)
    return None


def unsigned_subcomponent(path):
    if not os.path.isdir(path):
        return None
    for nested in _nested_code(path):
        if signature_of(nested) is None:
            return nested
    return None


def sign(path, identity, runtime=False, timestamp=False, identifier=None):
    """Records a signature; the identity is a keychain record or {"name": "-"} for ad hoc."""
    adhoc = identity["name"] == "-"
    record = {
        "identity": identity["name"],
        "authority": [] if adhoc else [identity["name"], _authority_chain(identity["name"]), "Apple Root CA"],
        "team": None if adhoc else _keychain.team_of(identity["name"]),
        "runtime": bool(runtime),
        "timestamp": datetime.datetime.now(datetime.timezone.utc).strftime("%b %-d, %Y at %-I:%M:%S %p")
        if timestamp and not adhoc else None,
        "identifier": identifier or info_plist(path).get("CFBundleIdentifier")
        or os.path.splitext(os.path.basename(path))[0],
    }
    if os.path.isdir(path):
        record["sealed"] = _sealed_files(path)
        marker = _marker(path)
        os.makedirs(os.path.dirname(marker), exist_ok=True)
        with open(marker, "w", encoding="utf-8") as handle:
            json.dump(record, handle, indent=1, sort_keys=True)
    else:
        _update_registry(sha256(path), record)
    return record


def _authority_chain(name):
    if name.startswith("Developer ID"):
        return "Developer ID Certification Authority"
    return "Apple Worldwide Developer Relations Certification Authority"


def describe_format(path):
    if os.path.isdir(path):
        executable = main_executable(path)
        archs = _macho.archs(executable) if executable else None
        kind = "app bundle" if path.endswith(".app") else "bundle"
        if not archs:
            return "%s with generic" % kind
        if len(archs) == 1:
            return "%s with Mach-O thin (%s)" % (kind, archs[0])
        return "%s with Mach-O universal (%s)" % (kind, " ".join(archs))
    if path.endswith(".dmg"):
        return "disk image"
    archs = _macho.archs(path)
    if archs:
        return "Mach-O thin (%s)" % archs[0] if len(archs) == 1 else "Mach-O universal (%s)" % " ".join(archs)
    return "generic"
